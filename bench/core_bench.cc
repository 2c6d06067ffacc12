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
#include "base/basic_text.h"
#include "control/console.h"
#include "control/files.h"
#include "control/keyboard.h"
#include "control/sink.h"
#include "structure/splitter.h"
#include "translate/catalogue.h"
#include "translate/line_translator.h"
#include "translate/listing.h"

namespace {

using namespace transbas;
using transbas::bench::Shape;
using transbas::bench::WorkloadOptions;

class NullSink : public OutputSink {
 public:
  void write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
  void flush() override {}
};

class IdleKeyboard : public Keyboard {
 public:
  int pollKey() override { return kNoKey; }
  std::optional<std::string> readLine() override { return std::nullopt; }
  void discardTypedKeys() override {}
  void waitKey() override {}
  bool interactive() const override { return false; }
};

class VectorReader : public LineReader {
 public:
  explicit VectorReader(const std::vector<std::string>& lines) : lines_(lines) {}
  bool readLine(std::string& line) override {
    if (next_ == lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }
  void close() override {}

 private:
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
};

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
  for (const auto& line : program.source) splitLine(line, instr(line, " "), keep);
  long keywordPosition = 2;
  for (const auto& line : program.structured) {
    catalogueLine(program.catalogue, line, &keywordPosition);
  }
  program.catalogue.formatLabel = allocateLabel(program.catalogue, 15);
  program.catalogue.jumpLabel = allocateLabel(program.catalogue, 10);
  NullSink sink;
  Console console(sink, false, false);
  nestingPass(program.catalogue, console);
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
    for (const auto& line : program.source) splitLine(line, instr(line, " "), count);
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
    Catalogue catalogue;
    long keywordPosition = 2;
    for (const auto& line : program.structured) catalogueLine(catalogue, line, &keywordPosition);
    benchmark::DoNotOptimize(catalogue.lineCatalogue.data());
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(program.structured.size()));
}
BENCHMARK(BM_Catalogue)->Unit(benchmark::kMillisecond);

// prepareLine and dispatchStatement over every structured line; the catalogue is copied
// fresh for each round, since PRINT statements take FORMAT labels from it.
void BM_Translate(benchmark::State& state) {
  const Program& program = shortLines();
  IdleKeyboard keyboard;
  for (auto _ : state) {
    Catalogue catalogue = program.catalogue;
    Translation translation(catalogue, keyboard);
    OutputGroup group;
    for (const auto& line : program.structured) {
      if (!prepareLine(translation, line, group)) continue;
      dispatchStatement(translation, group);
      benchmark::DoNotOptimize(group.statementLine.data());
    }
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(program.structured.size()));
}
BENCHMARK(BM_Translate)->Unit(benchmark::kMillisecond);

// The whole translation pass with the screen listing built for every group.
void BM_TranslationPass(benchmark::State& state) {
  const Program& program = shortLines();
  IdleKeyboard keyboard;
  NullSink sink;
  Console console(sink, false, false);
  for (auto _ : state) {
    Catalogue catalogue = program.catalogue;
    Translation translation(catalogue, keyboard);
    Listing listing(console, nullptr, keyboard);
    VectorReader reader(program.structured);
    translationPass(reader, "WORK.SBA", translation, listing);
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(program.structured.size()));
}
BENCHMARK(BM_TranslationPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
