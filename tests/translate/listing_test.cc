#include "translate/listing.h"

#include <gtest/gtest.h>

#include "control/printer.h"
#include "control/run_state.h"
#include "test_support.h"

namespace transbas {
namespace {

using testing::MemoryFileSystem;
using testing::MemoryPrinterPort;
using testing::ScriptedKeyboard;
using testing::StringSink;

const std::string kBar = "\xE2\x94\x82";

TEST(ListingRowTest, ScreenAndPrinterColumns) {
  const std::string forty(40, 'B');
  const std::string fifty(50, 'F');
  EXPECT_EQ(screenRow(forty, "X"), forty + kBarChar + "X");
  EXPECT_EQ(screenRow(forty + "CUT", fifty), forty + kBarChar + std::string(38, 'F'));
  EXPECT_EQ(screenRow("", ""), std::string(40, ' ') + kBarChar);
  EXPECT_EQ(screenRow("10 A=1", "10    A=1"),
            "10 A=1" + std::string(34, ' ') + kBarChar + "10    A=1");
  const std::string eighty(80, 'B');
  EXPECT_EQ(printerRow(eighty + "CUT", std::string(90, 'F')), eighty + " " + std::string(78, 'F'));
  EXPECT_EQ(printerRow("", "X"), std::string(81, ' ') + "X");
}

struct ListingRun {
  ListingRun() {
    files.add("P.SBA", "");
    state.structuredName = "P.SBA";
    state.sourceSpec = "P.BAS";
    state.fortranName = "P.FOR";
    state.fortranWanted = 1;
    printer.open();
    printer.setWidth(160);
  }
  StringSink screen;
  Console console{screen, false, false};
  ScriptedKeyboard keyboard;
  MemoryFileSystem files;
  MemoryPrinterPort port;
  Printer printer{port};
  RunState state;
  Listing listing{console, &printer, keyboard};
};

TEST(ListingTest, GroupInEmissionOrderOnEveryDestination) {
  ListingRun run;
  run.listing.begin(run.files, run.state);
  OutputGroup group;
  group.basicText = "100 INPUT \"N\";N";
  group.leadLine1 = "100   WRITE (6,25)";
  group.leadLine2 = "";  // an empty second lead line is still a row
  group.preLines = {"PRE"};
  group.statementLine = "      READ (5,15) N";
  group.postLines = {"POST"};
  group.clauseTails = {"CLAUSE TAIL"};
  group.tailLine = "15    FORMAT (F16.6)";
  run.listing.emitGroup(group);
  run.listing.closeFile();
  EXPECT_EQ(run.files.content("P.FOR"),
            "100   WRITE (6,25)\r\n\r\nPRE\r\n      READ (5,15) N\r\nPOST\r\nCLAUSE TAIL\r\n"
            "15    FORMAT (F16.6)\r\n");
  const std::string side(40, ' ');
  EXPECT_TRUE(run.screen.text.ends_with(
      side + kBar + "100   WRITE (6,25)\n" + side + kBar + "\n" + side + kBar + "PRE\n" +
      "100 INPUT \"N\";N" + std::string(25, ' ') + kBar + "      READ (5,15) N\n" + side + kBar +
      "POST\n" + side + kBar + "CLAUSE TAIL\n" + side + kBar + "15    FORMAT (F16.6)\n"))
      << run.screen.text;
  run.printer.close();
  EXPECT_TRUE(run.port.printed.ends_with(printerRow("", "POST") + "\r\n" +
                                         printerRow("", "CLAUSE TAIL") + "\r\n" +
                                         printerRow("", "15    FORMAT (F16.6)") + "\r\n"));
}

TEST(ListingTest, EmptyLeadLineHidesTheSecond) {
  ListingRun run;
  run.listing.begin(run.files, run.state);
  OutputGroup group;
  group.leadLine2 = "NEVER";
  group.statementLine = "      A=1";
  run.listing.emitGroup(group);
  run.listing.closeFile();
  EXPECT_EQ(run.files.content("P.FOR"), "      A=1\r\n");
}

TEST(ListingTest, BeginShowsHeaderAndPrintsHardcopyHeader) {
  ListingRun run;
  run.console.print("Cataloging line numbers..");
  run.listing.begin(run.files, run.state);
  EXPECT_EQ(run.screen.text, "Cataloging line numbers..\nConverting BASIC to FORTRAN...\n\n\n" +
                                 std::string(kListingHeader) + "\n\n");
  EXPECT_EQ(kListingHeader.size(), 77u);
  run.printer.close();
  EXPECT_EQ(run.port.printed, "BASIC: P.SBA" + std::string(69, ' ') + "FORTRAN: P.FOR\r\n \r\n");
}

TEST(ListingTest, FinalEndOnceAndOnlyToAnOpenFile) {
  ListingRun run;
  EXPECT_FALSE(run.listing.emitFinalEnd());  // before begin: the listings only
  EXPECT_FALSE(run.listing.emitFinalEnd());
  EXPECT_EQ(run.screen.text, std::string(40, ' ') + kBar + "      END\n");
  EXPECT_EQ(run.files.content("P.FOR"), std::nullopt);

  ListingRun empty;
  empty.listing.begin(empty.files, empty.state);
  empty.listing.emitFinalEnd();
  empty.listing.closeFile();
  EXPECT_EQ(empty.files.content("P.FOR"), "      END\r\n");
}

TEST(ListingTest, EscBeforeTheFileWriteKeepsTheGroupOffTheFile) {
  ListingRun run;
  run.keyboard.escAt(2);
  run.listing.begin(run.files, run.state);
  OutputGroup group;
  group.statementLine = "      A=1";
  run.listing.emitGroup(group);
  group.statementLine = "      B=2";
  EXPECT_THROW(run.listing.emitGroup(group), AbortRequested);
  run.listing.emitFinalEnd();
  run.listing.closeFile();
  EXPECT_EQ(run.files.content("P.FOR"), "      A=1\r\n      END\r\n");
  EXPECT_NE(run.screen.text.find("B=2"), std::string::npos);
}

}  // namespace
}  // namespace transbas
