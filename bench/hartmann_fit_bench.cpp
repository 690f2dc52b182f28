// Google Benchmark figures for the load and the iteration on one measurement file:
//   hartmann-fit-bench [benchmark flags] FILE
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "adjustment/block_terms.h"
#include "adjustment/compute_start_values.h"
#include "adjustment/gather_normal_sums.h"
#include "adjustment/run_adjustment_iteration.h"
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

// The first pass: count the lines.
void BM_CountPass(benchmark::State& state) {
  std::int64_t lines = 0;
  TextReader reader;
  for (auto _ : state) {
    std::u16string reason;
    OpenTextReader(reader, g_path, reason);
    lines = CountLines(reader);
    CloseTextReader(reader);
    benchmark::DoNotOptimize(lines);
  }
  SetCounters(state, lines, g_file_bytes);
}

// Every line read and decoded to UTF-16 text.
void BM_ReadLine(benchmark::State& state) {
  std::int64_t lines = 0;
  TextReader reader;
  std::u16string line;
  for (auto _ : state) {
    std::u16string reason;
    OpenTextReader(reader, g_path, reason);
    lines = 0;
    while (!AtEnd(reader)) {
      ReadLine(reader, line);
      ++lines;
    }
    CloseTextReader(reader);
    benchmark::DoNotOptimize(line.data());
  }
  SetCounters(state, lines, g_file_bytes);
}

// The whole load: both passes into the table.
void BM_ReadMeasurementFile(benchmark::State& state) {
  MeasurementTable table;
  for (auto _ : state) {
    ReadMeasurementFile(g_path, table);
    benchmark::DoNotOptimize(table.x.data());
  }
  SetCounters(state, table.count, g_file_bytes);
}

// The fields of the file's first lines, as the load splits them.
struct Fields {
  std::vector<std::u16string> text;
  std::vector<std::string> ascii;
  std::int64_t chars = 0;
};

const Fields& SampleFields() {
  static const Fields fields = [] {
    Fields f;
    TextReader reader;
    std::u16string reason;
    OpenTextReader(reader, g_path, reason);
    std::u16string line, x, n;
    for (int k = 0; k < 100000 && !AtEnd(reader); ++k) {
      ReadLine(reader, line);
      SplitMeasurementLine(line, x, n);
      for (const std::u16string* field : {&x, &n}) {
        f.text.push_back(*field);
        f.ascii.emplace_back(field->begin(), field->end());
        f.chars += static_cast<std::int64_t>(field->size());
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
    for (const std::u16string& text : fields.text) benchmark::DoNotOptimize(ParseDecimal(text));
  }
  SetCounters(state, static_cast<std::int64_t>(fields.text.size()), fields.chars);
}

void BM_ParseAsciiDecimal(benchmark::State& state) {
  const Fields& fields = SampleFields();
  for (auto _ : state) {
    for (const std::string& text : fields.ascii) benchmark::DoNotOptimize(ParseAsciiDecimal(text));
  }
  SetCounters(state, static_cast<std::int64_t>(fields.ascii.size()), fields.chars);
}

// One iteration's sums: the literal loop, then the one the program runs.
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

// The program's sums with the terms forced to the baseline instructions (x86-64 without AVX2).
void BM_GatherNormalSumsBaseline(benchmark::State& state) {
  const MeasurementTable& table = LoadedTable();
  const ModelParameters start = ComputeStartValues(table);
  const NormalSums fast = GatherNormalSumsBy(table, start, TermInstructions::kBaseline);
  const NormalSums literal = GatherNormalSumsLiterally(table, start);
  if (std::memcmp(&fast, &literal, sizeof fast) != 0) {
    state.SkipWithError("the sums differ from the literal loop's in their bits");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(GatherNormalSumsBy(table, start, TermInstructions::kBaseline));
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

BENCHMARK(BM_CountPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMeasurementFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDecimal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseAsciiDecimal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NormalSumsLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GatherNormalSums)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GatherNormalSumsBaseline)->Unit(benchmark::kMillisecond);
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
