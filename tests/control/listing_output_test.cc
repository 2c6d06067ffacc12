#include "control/listing_output.h"

#include <gtest/gtest.h>

#include "control/printer.h"
#include "test_support.h"
#include "translate/listing.h"

namespace transbas {
namespace {

using testing::MemoryFileSystem;
using testing::MemoryPrinterPort;
using testing::ScriptedKeyboard;
using testing::StringSink;

const std::string kBar = "\xE2\x94\x82";

struct ListingRun {
  ListingRun() {
    printer.open();
    printer.setWidth(160);
  }
  // Creates the FORTRAN file, as the run flow does before the first group.
  void begin() {
    file = files.create("P.FOR");
    listing.setFortranFile(file.get());
  }
  void closeFile() { file->close(); }

  StringSink screen;
  Console console{screen, false, false};
  ScriptedKeyboard keyboard;
  MemoryFileSystem files;
  MemoryPrinterPort port;
  Printer printer{port};
  std::unique_ptr<LineWriter> file;
  Listing listing{console, &printer, keyboard};
};

TEST(ListingTest, GroupInEmissionOrderOnEveryDestination) {
  ListingRun run;
  run.begin();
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
  run.closeFile();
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
  run.begin();
  OutputGroup group;
  group.leadLine2 = "NEVER";
  group.statementLine = "      A=1";
  run.listing.emitGroup(group);
  run.closeFile();
  EXPECT_EQ(run.files.content("P.FOR"), "      A=1\r\n");
}

TEST(ListingTest, HardcopyHeaderNamesBothFiles) {
  ListingRun run;
  run.listing.printHeader("P.SBA", "P.FOR");
  EXPECT_EQ(run.screen.text, "");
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
  empty.begin();
  empty.listing.emitFinalEnd();
  empty.closeFile();
  EXPECT_EQ(empty.files.content("P.FOR"), "      END\r\n");
}

TEST(ListingTest, EscBeforeTheFileWriteKeepsTheGroupOffTheFile) {
  ListingRun run;
  run.keyboard.escAt(2);
  run.begin();
  OutputGroup group;
  group.statementLine = "      A=1";
  run.listing.emitGroup(group);
  group.statementLine = "      B=2";
  EXPECT_THROW(run.listing.emitGroup(group), AbortRequested);
  run.listing.emitFinalEnd();
  run.closeFile();
  EXPECT_EQ(run.files.content("P.FOR"), "      A=1\r\n      END\r\n");
  EXPECT_NE(run.screen.text.find("B=2"), std::string::npos);
}

}  // namespace
}  // namespace transbas
