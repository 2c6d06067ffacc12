// The translator core on generated programs, without files or a terminal: stage 1's
// splitLine, the catalogue of stage 2, and its translation pass with and without the screen
// listing. Items are structured lines (statements), so the figures compare across shapes:
// the long-line cases must give the same rate whatever the statements per line.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bench/workload.h"
#include "structure/line_source.h"
#include "structure/splitter.h"
#include "translate/catalogue.h"
#include "translate/line_translator.h"
#include "translate/listing.h"

namespace {

using namespace transbas;
using transbas::bench::Shape;
using transbas::bench::WorkloadOptions;

// A generated program, its structured lines and the catalogue that stage 2 builds of them.
struct Program {
  std::vector<std::string> source;
  std::vector<std::string> structured;
  Catalogue catalogue;
};

Program makeProgram(const WorkloadOptions& options) {
  Program program;
  bench::generateWorkload(options,
                          [&](std::string_view line) { program.source.emplace_back(line); });
  auto keep = [&](std::string_view line) { program.structured.emplace_back(line); };
  for (const auto& line : program.source) splitLine(line, indentOf(line), keep);
  program.catalogue = catalogueProgram(linesOf(program.structured));
  return program;
}

const Program& shortLines() {
  static const Program program = makeProgram({Shape::kShortLines, 200'000, 0, 1});
  return program;
}

// A long-lines program of 60 numbered lines, `perLine` statements each.
const Program& longLines(long perLine) {
  static std::vector<std::pair<long, Program>> made;
  for (const auto& [statements, program] : made) {
    if (statements == perLine) return program;
  }
  made.emplace_back(perLine, makeProgram({Shape::kLongLines, 59 * perLine + 1, 60, 1}));
  return made.back().second;
}

void splitAll(benchmark::State& state, const Program& program) {
  std::size_t pieces = 0;
  auto count = [&](std::string_view piece) {
    benchmark::DoNotOptimize(piece.data());
    ++pieces;
  };
  for (auto _ : state) {
    for (const auto& line : program.source) splitLine(line, indentOf(line), count);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(pieces));
}

void BM_SplitShortLines(benchmark::State& state) {
  splitAll(state, shortLines());
}
BENCHMARK(BM_SplitShortLines)->Unit(benchmark::kMillisecond);

void BM_SplitLongLines(benchmark::State& state) {
  splitAll(state, longLines(state.range(0)));
}
BENCHMARK(BM_SplitLongLines)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond);

void BM_Catalogue(benchmark::State& state) {
  const Program& program = shortLines();
  for (auto _ : state) {
    Catalogue catalogue = catalogueProgram(linesOf(program.structured));
    benchmark::DoNotOptimize(catalogue.lineCatalogue.entries.data());
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(program.structured.size()));
}
BENCHMARK(BM_Catalogue)->Unit(benchmark::kMillisecond);

// translateLine over every structured line, with an Esc poll that never fires; the
// catalogue is copied fresh for each round, since PRINT statements take FORMAT labels from it.
void BM_Translate(benchmark::State& state) {
  const Program& program = shortLines();
  for (auto _ : state) {
    Catalogue catalogue = program.catalogue;
    Translation translation(catalogue, [] {});
    for (const auto& line : program.structured) {
      const OutputGroup* group = translateLine(translation, line);
      benchmark::DoNotOptimize(group);
    }
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(program.structured.size()));
}
BENCHMARK(BM_Translate)->Unit(benchmark::kMillisecond);

// The whole translation pass with the screen rows built for every group.
void BM_TranslationPass(benchmark::State& state) {
  const Program& program = shortLines();
  std::string row;
  for (auto _ : state) {
    Catalogue catalogue = program.catalogue;
    Translation translation(catalogue, [] {});
    translateProgram(linesOf(program.structured), translation, [&row](const OutputGroup& group) {
      forEachRow(group, kScreenRows, row,
                 [](std::string_view shown) { benchmark::DoNotOptimize(shown.data()); });
    });
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(program.structured.size()));
}
BENCHMARK(BM_TranslationPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
