// Google Benchmark figures for the load and the iteration on one measurement file:
//   hartmann-fit-bench [benchmark flags] FILE
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "accelerated/count_lines.h"
#include "accelerated/read_plain_lines.h"
#include "adjustment/compute_start_values.h"
#include "adjustment/gather_normal_sums.h"
#include "adjustment/run_adjustment_iteration.h"
#include "lab_files/read_lab_pairs.h"
#include "lab_files/read_strict_pairs.h"
#include "measurements/parse_decimal.h"
#include "measurements/read_measurement_file.h"
#include "measurements/split_measurement_line.h"
#include "measurements/text_reader.h"
#include "tests/support/literal_normal_sums.h"

namespace hartmann::bench {
namespace {

using testing::GatherNormalSumsLiterally;

std::u16string g_path;
std::int64_t g_file_bytes = 0;

std::u16string Widen(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

void SetCounters(benchmark::State& state, std::int64_t items, std::int64_t bytes) {
  state.SetItemsProcessed(state.iterations() * items);
  if (bytes > 0) state.SetBytesProcessed(state.iterations() * bytes);
}

const MeasurementTable& LoadedTable() {
  static const MeasurementTable table = [] {
    MeasurementTable t;
    ReadMeasurementFile(g_path, t);
    return t;
  }();
  return table;
}

// Every line read through the plain reader, as the first pass does without the faster count.
void BM_ReadLine(benchmark::State& state) {
  std::int64_t lines = 0;
  TextReader reader;
  for (auto _ : state) {
    std::u16string reason;
    OpenTextReader(reader, g_path, reason);
    lines = 0;
    while (!AtEnd(reader)) {
      benchmark::DoNotOptimize(ReadLine(reader).data());
      ++lines;
    }
    CloseTextReader(reader);
  }
  SetCounters(state, lines, g_file_bytes);
}

#if HARTMANN_FIT_ACCELERATED
// The file's bytes in memory, for the faster readers alone.
const std::vector<unsigned char>& FileBytes() {
  static const std::vector<unsigned char> bytes = [] {
    std::ifstream in(std::filesystem::path(std::string(g_path.begin(), g_path.end())),
                     std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

// The bulk count of the first pass over the whole file in one span.
void BM_CountLinesInBulk(benchmark::State& state) {
  const std::vector<unsigned char>& bytes = FileBytes();
  std::int64_t lines = 0;
  for (auto _ : state) {
    lines = accelerated::CountLines(bytes).lines;
    benchmark::DoNotOptimize(lines);
  }
  SetCounters(state, lines, static_cast<std::int64_t>(bytes.size()));
}

// The bulk reading of the second pass, as far as it takes the file's lines in one span.
void BM_ReadPlainLinesInBulk(benchmark::State& state) {
  const std::vector<unsigned char>& bytes = FileBytes();
  const std::int64_t count = accelerated::CountLines(bytes).lines;
  std::vector<float> x(static_cast<std::size_t>(count) + 1);
  std::vector<float> n(static_cast<std::size_t>(count) + 1);
  std::int64_t lines = 0;
  for (auto _ : state) {
    lines = accelerated::ReadPlainLines(bytes, x.data(), n.data(), count).lines;
    benchmark::DoNotOptimize(x.data());
  }
  SetCounters(state, lines, static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_CountLinesInBulk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlainLinesInBulk)->Unit(benchmark::kMillisecond);
#endif

// The whole load: both passes into the table.
void BM_ReadMeasurementFile(benchmark::State& state) {
  MeasurementTable table;
  for (auto _ : state) {
    ReadMeasurementFile(g_path, table);
    benchmark::DoNotOptimize(&table);
  }
  SetCounters(state, table.count, g_file_bytes);
}

// The report's readings into doubles: the lenient one (the dialect found, the plain lines
// read straight from the fill) and the strict one (the interactive line rules, line by line).
void BM_ReadLabPairs(benchmark::State& state) {
  PairTable table;
  ReadDescription read;
  for (auto _ : state) {
    ReadLabPairs(g_path, {}, table, read);
    benchmark::DoNotOptimize(&table);
  }
  SetCounters(state, static_cast<std::int64_t>(table.x.size()), g_file_bytes);
}

void BM_ReadStrictPairs(benchmark::State& state) {
  PairTable table;
  LoadNotes notes;
  for (auto _ : state) {
    ReadStrictPairs(g_path, table, notes);
    benchmark::DoNotOptimize(&table);
  }
  SetCounters(state, static_cast<std::int64_t>(table.x.size()), g_file_bytes);
}

// The fields of the file's first lines, as the load splits them.
struct Fields {
  std::vector<std::string> text;
  std::int64_t bytes = 0;
};

const Fields& SampleFields() {
  static const Fields fields = [] {
    Fields f;
    TextReader reader;
    std::u16string reason;
    OpenTextReader(reader, g_path, reason);
    for (int k = 0; k < 100000 && !AtEnd(reader); ++k) {
      std::string_view x;
      std::string_view n;
      SplitMeasurementLine(ReadLine(reader), x, n);
      for (const std::string_view field : {x, n}) {
        f.text.emplace_back(field);
        f.bytes += static_cast<std::int64_t>(field.size());
      }
    }
    CloseTextReader(reader);
    return f;
  }();
  return fields;
}

void BM_ParseDecimal(benchmark::State& state) {
  const Fields& fields = SampleFields();
  for (auto _ : state) {
    for (const std::string& text : fields.text) benchmark::DoNotOptimize(ParseDecimal(text));
  }
  SetCounters(state, static_cast<std::int64_t>(fields.text.size()), fields.bytes);
}

// One iteration's sums: the literal loop as the tests have it, then the one the program runs.
void BM_NormalSumsLiteral(benchmark::State& state) {
  const MeasurementTable& table = LoadedTable();
  const ModelParameters start = ComputeStartValues(table);
  for (auto _ : state) benchmark::DoNotOptimize(GatherNormalSumsLiterally(table, start));
  SetCounters(state, table.count, table.count * 8);
}

void BM_GatherNormalSums(benchmark::State& state) {
  const MeasurementTable& table = LoadedTable();
  const ModelParameters start = ComputeStartValues(table);
  const NormalSums fast = GatherNormalSums(table, start);
  const NormalSums literal = GatherNormalSumsLiterally(table, start);
  if (std::memcmp(&fast, &literal, sizeof fast) != 0) {
    state.SkipWithError("the sums differ from the literal loop's in their bits");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(GatherNormalSums(table, start));
  SetCounters(state, table.count, table.count * 8);
}

// The plain program's own loop over all pairs, without the faster sums.
void BM_PlainNormalSums(benchmark::State& state) {
  const MeasurementTable& table = LoadedTable();
  const ModelParameters start = ComputeStartValues(table);
  for (auto _ : state) {
    NormalSums s;
    AddPairsToNormalSums(table, start, 1, s);
    benchmark::DoNotOptimize(s);
  }
  SetCounters(state, table.count, table.count * 8);
}

void BM_RunAdjustmentIteration(benchmark::State& state) {
  const MeasurementTable& table = LoadedTable();
  const ModelParameters start = ComputeStartValues(table);
  for (auto _ : state) {
    ModelParameters parameters = start;
    benchmark::DoNotOptimize(RunAdjustmentIteration(table, parameters));
  }
  SetCounters(state, table.count, table.count * 8);
}

BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMeasurementFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLabPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStrictPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDecimal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NormalSumsLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GatherNormalSums)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainNormalSums)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunAdjustmentIteration)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hartmann::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s [benchmark flags] FILE\n", argv[0]);
    return 2;
  }
  std::error_code error;
  hartmann::bench::g_file_bytes =
      static_cast<std::int64_t>(std::filesystem::file_size(argv[1], error));
  if (error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
    return 2;
  }
  hartmann::bench::g_path = hartmann::bench::Widen(argv[1]);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
