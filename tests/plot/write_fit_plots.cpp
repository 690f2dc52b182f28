// Writes the pictures of a few cases as a user would meet them (the shipped example fitted as
// the program fits it, odd files, a large file) for check_fit_plots.py to parse and render.
//
//   write_fit_plots OUT_DIR EXAMPLE_CSV LARGE_PAIRS [LARGE_CSV]
//
// LARGE_PAIRS pairs of noisy N-BK7 dispersion are written to OUT_DIR/large.csv, loaded and
// fitted, unless LARGE_CSV names a file to take instead. The time BuildFitPlotSvg takes for
// the large file goes to standard output.
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "../support/make_table.h"
#include "../support/path_text.h"
#include "adjustment/compute_start_values.h"
#include "adjustment/estimate_mean_errors.h"
#include "adjustment/run_adjustment_iteration.h"
#include "measurements/read_measurement_file.h"
#include "picture/fit_plot.h"

namespace {

using hartmann::FitPlotInput;
using hartmann::MeasurementTable;
using hartmann::ModelParameters;
using hartmann::testing::MakeTable;

struct Fit {
  ModelParameters parameters;
  hartmann::MeanErrors errors;
  int iterations = 0;
};

bool SameBits(const ModelParameters& a, const ModelParameters& b) {
  return std::bit_cast<std::uint32_t>(a.n0) == std::bit_cast<std::uint32_t>(b.n0) &&
         std::bit_cast<std::uint32_t>(a.c) == std::bit_cast<std::uint32_t>(b.c) &&
         std::bit_cast<std::uint32_t>(a.x0) == std::bit_cast<std::uint32_t>(b.x0);
}

// As the program fits: start values, then iterations until a fixed point or a two-cycle.
Fit FitToConvergence(const MeasurementTable& table) {
  Fit fit;
  fit.parameters = hartmann::ComputeStartValues(table);
  ModelParameters before = fit.parameters;
  ModelParameters two_before = fit.parameters;
  for (fit.iterations = 1; fit.iterations <= 100; ++fit.iterations) {
    const hartmann::IterationResult result =
        hartmann::RunAdjustmentIteration(table, fit.parameters);
    fit.errors = hartmann::EstimateMeanErrors(result, table.count);
    if (std::isnan(fit.parameters.n0) || SameBits(fit.parameters, before) ||
        (fit.iterations >= 2 && SameBits(fit.parameters, two_before))) {
      break;
    }
    two_before = before;
    before = fit.parameters;
  }
  return fit;
}

// "n0 = 1.498967 ± 0.000028": the error to two significant digits, the value to its place.
std::string ParameterLine(const char* name, float value, float error) {
  char text[160];
  if (std::isfinite(error) && error > 0.0f) {
    const int place = static_cast<int>(std::floor(std::log10(static_cast<double>(error))));
    const int decimals = place < 1 ? 1 - place : 0;
    std::snprintf(text, sizeof text, "%s = %.*f \u00B1 %.*f", name, decimals,
                  static_cast<double>(value), decimals, static_cast<double>(error));
  } else if (std::isnan(value)) {
    std::snprintf(text, sizeof text, "%s = NaN", name);
  } else {
    std::snprintf(text, sizeof text, "%s = %.9g", name, static_cast<double>(value));
  }
  return text;
}

std::vector<std::string> ParameterLines(const Fit& fit) {
  return {ParameterLine("n0", fit.parameters.n0, fit.errors.m_n0),
          ParameterLine("c ", fit.parameters.c, fit.errors.m_c),
          ParameterLine("x0", fit.parameters.x0, fit.errors.m_x0)};
}

MeasurementTable Load(const std::string& path) {
  MeasurementTable table;
  const hartmann::LoadStatus status =
      hartmann::ReadMeasurementFile(hartmann::testing::Path(path), table);
  if (!status.ok) {
    std::cerr << "cannot load " << path << "\n";
    std::exit(2);
  }
  return table;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "cannot write " << path << "\n";
    std::exit(2);
  }
}

void WritePicture(const std::string& out_dir, const std::string& name, const FitPlotInput& input) {
  WriteFile(out_dir + "/" + name + ".svg", hartmann::BuildFitPlotSvg(input));
}

// The refractive index of N-BK7 (Sellmeier, x in nm).
double Bk7(double x_nm) {
  const double l2 = x_nm * x_nm * 1e-6;
  return std::sqrt(1.0 + 1.03961212 * l2 / (l2 - 0.00600069867) +
                   0.231792344 * l2 / (l2 - 0.0200179144) + 1.01046945 * l2 / (l2 - 103.560653));
}

// Noisy N-BK7 dispersion from 380 nm to 1060 nm, "%.4f,%.7f" a line, the same every run.
void WriteLargeFile(const std::string& path, std::int64_t pairs) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::cerr << "cannot write " << path << "\n";
    std::exit(2);
  }
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  auto uniform = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) * 0x1p-53;
  };
  const double step = 680.0 / static_cast<double>(std::max<std::int64_t>(pairs - 1, 1));
  for (std::int64_t i = 0; i < pairs; ++i) {
    const double x = 380.0 + static_cast<double>(i) * step + (uniform() - 0.5) * 0.5 * step;
    // The sum of twelve uniform numbers less six is nearly normal with deviation 1.
    double normal = -6.0;
    for (int k = 0; k < 12; ++k) normal += uniform();
    std::fprintf(file, "%.4f,%.7f\n", x, Bk7(x) + 2e-5 * normal);
  }
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: write_fit_plots OUT_DIR EXAMPLE_CSV LARGE_PAIRS [LARGE_CSV]\n";
    return 2;
  }
  const std::string out_dir = argv[1];
  const std::string example = argv[2];
  const std::int64_t large_pairs = std::strtoll(argv[3], nullptr, 10);

  // The shipped example, fitted as the program fits it.
  const MeasurementTable bk7 = Load(example);
  const Fit bk7_fit = FitToConvergence(bk7);
  WritePicture(out_dir, "n-bk7",
               {"n-bk7.csv", "x / nm", &bk7, bk7_fit.parameters, ParameterLines(bk7_fit)});

  // The same in micrometres.
  MeasurementTable bk7_um = bk7;
  for (float& x : bk7_um.x) x /= 1000.0f;
  const Fit bk7_um_fit = FitToConvergence(bk7_um);
  WritePicture(
      out_dir, "n-bk7-um",
      {"n-bk7-um.csv", "x / \u00B5m", &bk7_um, bk7_um_fit.parameters, ParameterLines(bk7_um_fit)});

  // Lines with NaN and infinities by name and beyond the float range: the program's fit is NaN.
  WriteFile(out_dir + "/nan-lines.csv",
            "400,1.53085\n450,NaN\n500,1.52136\n+Infinity,1.52\n550,1.51852\n600,1.51637\n"
            "650,1e39\n700,1.51306\n800,1.51078\n-Infinity,-Infinity\n900,1.50885\n");
  const MeasurementTable nan_lines = Load(out_dir + "/nan-lines.csv");
  const Fit nan_fit = FitToConvergence(nan_lines);
  WritePicture(
      out_dir, "nan-lines",
      {"nan-lines.csv", "x / nm", &nan_lines, nan_fit.parameters, ParameterLines(nan_fit)});
  // The same pairs with the example's fit: the notes and the curve together.
  WritePicture(
      out_dir, "nan-lines-fitted",
      {"nan-lines.csv", "x / nm", &nan_lines, bk7_fit.parameters, ParameterLines(bk7_fit)});

  // The pole among the points: n = 1.5 + 20 / (x - 500).
  std::vector<std::pair<float, float>> pole_pairs;
  for (int i = 0; i <= 40; ++i) {
    const double x = 300.0 + 10.0 * i + 3.0;
    pole_pairs.emplace_back(static_cast<float>(x), static_cast<float>(1.5 + 20.0 / (x - 500.0)));
  }
  const MeasurementTable pole = MakeTable(pole_pairs);
  WritePicture(out_dir, "pole-inside",
               {"pole-inside.csv",
                "x / nm",
                &pole,
                ModelParameters{1.5f, 20.0f, 500.0f},
                {"n0 = 1.5", "c  = 20", "x0 = 500"}});

  // One pair, as the program fits it (NaN), and all x equal.
  const MeasurementTable one = MakeTable({{589.3f, 1.5168f}});
  const Fit one_fit = FitToConvergence(one);
  WritePicture(out_dir, "one-pair",
               {"one-pair.csv", "x / nm", &one, one_fit.parameters, ParameterLines(one_fit)});
  const MeasurementTable same_x =
      MakeTable({{589.3f, 1.5168f}, {589.3f, 1.5170f}, {589.3f, 1.5166f}, {589.3f, 1.5169f}});
  const Fit same_x_fit = FitToConvergence(same_x);
  WritePicture(
      out_dir, "same-x",
      {"same-x.csv", "x / nm", &same_x, same_x_fit.parameters, ParameterLines(same_x_fit)});

  // No pairs; three pairs exactly on the curve (residuals zero); a huge and a tiny range.
  const MeasurementTable none = MakeTable({});
  WritePicture(out_dir, "no-pairs", {"leer.csv", "x", &none, ModelParameters{}, {}});
  const ModelParameters exact{1.5f, 16.0f, 0.0f};
  const MeasurementTable on_curve = MakeTable({{32.0f, 2.0f}, {64.0f, 1.75f}, {128.0f, 1.625f}});
  WritePicture(out_dir, "zero-residuals",
               {"on-curve.csv", "x / nm", &on_curve, exact, {"n0 = 1.5", "c = 16", "x0 = 0"}});
  const MeasurementTable huge =
      MakeTable({{-3e38f, -1e30f}, {-1e37f, 2e30f}, {1e36f, 3e37f}, {3e38f, 1e38f}});
  WritePicture(out_dir, "huge-range",
               {"huge.csv", "x", &huge, ModelParameters{1e37f, 1e38f, 0.0f}, {"huge"}});
  const float base = 500.0f;
  const MeasurementTable tiny =
      MakeTable({{base, 1.5f},
                 {std::nextafter(base, 600.0f), 1.5000001f},
                 {std::nextafter(std::nextafter(base, 600.0f), 600.0f), 1.5000002f}});
  WritePicture(out_dir, "tiny-range",
               {"tiny.csv", "x / nm", &tiny, ModelParameters{1.5f, 1e-9f, -1.0f}, {"tiny"}});

  // A hostile name: markup, quotes and bytes that are not UTF-8.
  WritePicture(out_dir, "odd-name",
               {"<a href=\"x\">&amp;'\xff\xfe\xc3(\x01\t.csv",
                "x / nm",
                &bk7,
                bk7_fit.parameters,
                {"n0 <= \"1\" & '2'", "\xe2\x82"}});

  // Texts too long for the picture.
  std::vector<std::string> many_lines(30, "c = 7.585 \u00B1 0.020");
  many_lines[0] = "n0 = " + std::string(120, '9');
  WritePicture(out_dir, "long-texts",
               {"Messreihe-" + std::string(150, 'a') + "-Ende.csv", "x / nm", &bk7,
                bk7_fit.parameters, many_lines});

  // The large file.
  std::string large_path = argc > 4 ? argv[4] : out_dir + "/large.csv";
  if (argc <= 4) WriteLargeFile(large_path, large_pairs);
  const MeasurementTable large = Load(large_path);
  if (argc <= 4) std::remove(large_path.c_str());
  const Fit large_fit = FitToConvergence(large);
  const FitPlotInput large_input{"large.csv", "x / nm", &large, large_fit.parameters,
                                 ParameterLines(large_fit)};
  double best = 1e30;
  std::string svg;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    svg = hartmann::BuildFitPlotSvg(large_input);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    best = std::min(best, taken.count());
  }
  WriteFile(out_dir + "/large.svg", svg);
  std::printf("large: %" PRId64 " pairs, %d iterations, picture %zu bytes in %.3f s\n", large.count,
              large_fit.iterations, svg.size(), best);
  return 0;
}
