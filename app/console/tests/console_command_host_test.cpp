// The console's session host: how SHOW and PRINT appear in the terminal (views as text, graphs as
// picture files, printing redirected into files) and plain text as it comes.
#include "app/console/console_command_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/errors/error_codes.h"
#include "core/objects/type_words.h"
#include "lang/command/execution_handler_context.h"
#include "lang/expr/object_type_registration.h"
#include "lang/object_commands/tests/object_command_fixture.h"
#include "output/filters/tests/graph_text_fixtures.h"
#include "output/table_commands/table_commands.h"
#include "output/tables/table.h"
#include "output/view_commands/output_command.h"
#include "output/view_commands/view_command_registration.h"
#include "platform/canvas/cairo_canvas.h"

namespace {

namespace fs = std::filesystem;

// The application's object environment reduced to its current page (list views need one).
class PageEnvironment : public ObjectEnvironment {
public:
  explicit PageEnvironment(ObjectHolder* page) : page_(page) { set_object_environment(this); }
  ~PageEnvironment() override { set_object_environment(nullptr); }
  ObjectHolder* CurrentPage() override { return page_; }

private:
  ObjectHolder* page_;
};

// Commands run with the console as the session host, in a folder of their own.
class ConsoleHostTest : public ObjectCommandFixture {
protected:
  void SetUp() override {
    ObjectCommandFixture::SetUp();
    register_view_commands();
    register_table_commands();
    print_redirection() = PrintRedirection{};
    folder = fs::temp_directory_path() / ("tabrix-console-host-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    previous = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    print_redirection() = PrintRedirection{};
    fs::current_path(previous);
    fs::remove_all(folder);
    ObjectCommandFixture::TearDown();
  }
  // What the command wrote to the console's output.
  std::string Console(const std::string& line) {
    console.str("");
    ClearError();
    ExecutionHandler handler(consoleContext, false);
    run_command(handler, vstring(line));
    EXPECT_EQ(ErrorCode(), 0) << line << ": " << Message();
    return console.str();
  }
  static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

  fs::path folder, previous;
  std::ostringstream console;
  ConsoleCommandHost host{console};
  ExecutionContext consoleContext{host};
};

TEST_F(ConsoleHostTest, DataObjectsShowAsTablesOfTheirCells) {
  auto m = std::make_unique<Matrix>(2, 2);
  *m->Element(0, 0) = 1;
  *m->Element(1, 0) = 2.5;
  *m->Element(0, 1) = -3;
  *m->Element(1, 1) = 1e-20;
  Put(std::move(m), "M");
  EXPECT_EQ(Console("SHOW M"),
            "     C1      C2\n"
            "R1    1     2.5\n"
            "R2   -3   1e-20\n"
            "==================\n");
  PutSeries("X", 1);
  PutSeries("Y", 10);
  const std::string list = Console("SHOW X Y");
  EXPECT_EQ(FirstLine(list), "obs   X    Y");
  EXPECT_NE(list.find("\n5     5   14\n"), std::string::npos) << list;
  ASSERT_EQ(Run("GROUP G X Y"), 0) << Message();
  EXPECT_EQ(FirstLine(Console("SHOW G(2)")), "obs    Y");
  EXPECT_NE(Console("SHOW X(-1)").find("NA"), std::string::npos);
}

TEST_F(ConsoleHostTest, TablesPrintInTheirOwnLayoutAndDisplaysAsThemselves) {
  ASSERT_EQ(Run("NEW TABLE(3,2) T"), 0) << Message();
  auto* t = dynamic_cast<Table*>(Find("T"));
  ASSERT_TRUE(t);
  t->SetText(0, 0, "left");
  t->SetText(1, 2, "right");
  // Ten characters a column, texts centred.
  const std::string printed = Console("PRINT T");
  EXPECT_EQ(printed, "   left\n\n            right\n====================\n");
  PutMatrix("M", 1);
  EXPECT_EQ(Console("SHOW M.DISPLAY T"), printed);
  EXPECT_EQ(Console("PRINT M.DISPLAY T"), printed);
}

TEST_F(ConsoleHostTest, ListViewsShowWhatTheyPrint) {
  register_object_type_vocabulary();  // the group's view words
  PageEnvironment environment(page);
  PutSeries("X", 1);
  PutSeries("Y", 10);
  ASSERT_EQ(Run("GROUP G X Y(-1)"), 0) << Message();
  const std::string text = Console("SHOW G.MEMBERS");
  EXPECT_EQ(FirstLine(text), "# NAME                 DESCRIPTION");
  EXPECT_NE(text.find("Y(-1)"), std::string::npos) << text;
}

TEST_F(ConsoleHostTest, GraphsBecomePictureFilesShownAndPrinted) {
  SmallGraphs graphs;
  for (const PresentMode mode : {PresentMode::Show, PresentMode::Print}) {
    std::unique_ptr<Graph> graph = graphs.Line(mode == PresentMode::Show ? "GR" : "PRINTED");
    console.str("");
    ObjectView view;
    view.mode = mode;
    host.Present(*graph, view);
    const fs::path picture = folder / (mode == PresentMode::Show ? "gr.png" : "printed.png");
    EXPECT_EQ(console.str(), "Graph written to " + picture.string() + "\n");
    canvas::Image image;
    ASSERT_TRUE(canvas::CairoCanvas::ReadPng(picture.string(), &image));
    EXPECT_GT(image.width, 100);
    EXPECT_GT(image.height, 100);
  }
}

// OUTPUT(T) takes printed tables and text views into the file; SHOW still writes to the console,
// and a graph, which a text file cannot take, prints as usual.
TEST_F(ConsoleHostTest, PrintingRedirectedIntoATextFile) {
  ASSERT_EQ(Run("NEW TABLE(1,1) T"), 0) << Message();
  dynamic_cast<Table*>(Find("T"))->SetText(0, 0, "cell");
  ASSERT_EQ(Run("OUTPUT(T) printed"), 0) << Message();
  EXPECT_EQ(Console("PRINT T"), "");
  EXPECT_NE(Console("SHOW T").find("cell"), std::string::npos);
  SmallGraphs graphs;
  std::unique_ptr<Graph> graph = graphs.Line();
  console.str("");
  ObjectView view;
  view.mode = PresentMode::Print;
  host.Present(*graph, view);
  EXPECT_EQ(FirstLine(console.str()), "Graph written to " + (folder / "gr.png").string());
  std::ifstream in(folder / "printed.txt", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file.find("cell"), file.rfind("cell"));  // once: the SHOW stayed out
  EXPECT_NE(file.find("cell"), std::string::npos) << file;
}

// A kind without a text view leaves error 998 and writes nothing.
TEST_F(ConsoleHostTest, KindsWithoutATextViewAreRefused) {
  struct Unknown : nobject {
    int TypeCode() const override { return kObjModel; }
    void Write(workIOFile&, ObjEntry&) override {}
  } unknown;
  unknown.SetName(vstring("MOD"), false);
  host.Present(unknown, ObjectView{});
  EXPECT_EQ(ErrorCode(), kErrNamedMessage);
  EXPECT_NE(ErrorMessage().str().find("MOD: Views of"), std::string::npos) << ErrorMessage().str();
  EXPECT_EQ(console.str(), "");
}

TEST_F(ConsoleHostTest, TextGoesOutAsItComes) {
  host.WriteText("partial");
  host.WriteLine(" line");
  EXPECT_EQ(console.str(), "partial line\n");
}

}  // namespace
