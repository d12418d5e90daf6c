// The program behind a desktop host: the subsystems started as the program starts them, and the
// recording UI host and session host standing in for the windows. Commands go through the
// command executor; what they show arrives as presentations of objects and lines of text, and
// nothing is written to standard output or error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/settings_services.h"
#include "app/shell/subsystem_startup.h"
#include "core/errors/error_state.h"
#include "core/errors/interface_thread.h"
#include "core/objects/type_words.h"
#include "core/settings/tabrix_ini.h"
#include "core/settings/tests/test_settings_folder.h"
#include "data/workfile/series/series.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "lang/command/command_entry.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/recording_command_host.h"
#include "output/graph/core/graph.h"
#include "platform/ui/ui_host.h"

namespace {

namespace fs = std::filesystem;

using Presentation = RecordingCommandHost::Presentation;

class DesktopHostTest : public ::testing::Test {
protected:
  void SetUp() override {
    settings.UseAsSettings(settings.path());
    start_interface_thread();
    tabrix_ini().Load();
    install_settings_services(tabrix_ini());
    start_subsystems();
    SetUiHost(&ui);
    fs::create_directories(settings.path() / "work");
    previous = fs::current_path();
    fs::current_path(settings.path() / "work");
    ClearError();
  }
  void TearDown() override {
    SetUiHost(nullptr);
    close_all_workbooks();
    ClearError();
    fs::current_path(previous);
  }
  // Runs the lines as typed commands with standard output and error captured; what they held.
  std::string Type(const std::vector<std::string>& lines) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const std::string& line : lines) execute_command_line(context, vstring(line), true);
    const std::string out = testing::internal::GetCapturedStdout();
    return out + testing::internal::GetCapturedStderr();
  }
  static std::string Describe(const Presentation& p) {
    const char* mode = p.mode == PresentMode::Print ? "print" : p.mode == PresentMode::Freeze ? "freeze" : "show";
    return p.name + " " + std::to_string(p.typeCode) + " " + (p.viewCode == ObjectView::kDefault ? "default" : "view") +
           " " + std::to_string(p.builtTypeCode) + " " + mode;
  }
  double MeanOf(const char* name) {
    const auto* s = dynamic_cast<const series*>(current_workfile()->FindObject(vstring(name), 0, false));
    double sum = 0;
    for (int t = 0; t < current_workfile()->ObsCount(); ++t) sum += s->Value(t);
    return sum / current_workfile()->ObsCount();
  }

  TestSettingsFolder settings{"desktop-host-test-" + std::to_string(::getpid())};
  fs::path previous;
  RecordingUiHost ui;
  RecordingCommandHost host;
  ExecutionContext context{host};
};

TEST_F(DesktopHostTest, ViewsArePresentedAndTextIsHandedOver) {
  const std::string written = Type({
      "wfcreate q 1990 2020",
      "rndseed 12345",
      "series x = nrnd",
      "series y = 1 + 2*x + nrnd",
      "equation eq.ls y c x",
      "show eq",
      "eq.resids",
      "= @mean(y)",
      "y.line",
      "print eq",
      "ls y c x",
      "freeze eq",
  });
  EXPECT_EQ(written, "");
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;

  const std::string equation = std::to_string(kObjEquation), graph = std::to_string(Graph::kObjectType);
  std::vector<std::string> presented;
  for (const Presentation& p : host.presented) presented.push_back(Describe(p));
  EXPECT_EQ(presented, (std::vector<std::string>{
                           "EQ " + equation + " default 0 show",
                           "EQ " + equation + " view " + graph + " show",  // the residual graph
                           "Y " + std::to_string(kObjSeries) + " view " + graph + " show",
                           "EQ " + equation + " default 0 print",
                           " " + equation + " default 0 show",  // the untitled equation of LS
                           " " + std::to_string(kObjTable) + " default 0 freeze",
                       }));

  // The display line's result is text: "Scalar  = " and the mean of Y.
  const std::string prefix = "Scalar  = ";
  ASSERT_EQ(host.text.rfind(prefix, 0), 0u) << host.text;
  ASSERT_EQ(host.text.back(), '\n');
  const double shown = std::stod(host.text.substr(prefix.size()));
  const double mean = MeanOf("Y");
  EXPECT_NEAR(shown, mean, 1e-9 * std::fabs(mean));
  // Nothing became a picture file: the host draws graphs itself.
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

// In a program the views a line names stay unshown (a program has no windows), SHOW still
// presents, and a display line is text.
TEST_F(DesktopHostTest, AProgramPresentsOnlyWhatItShows) {
  std::ofstream(fs::current_path() / "run.prg") << "wfcreate a 2000 2010\n"
                                                   "series x = @trend\n"
                                                   "equation eq.ls x c\n"
                                                   "eq.resids\n"
                                                   "show eq\n"
                                                   "= 3*4\n";
  EXPECT_EQ(Type({"run run.prg"}), "");
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  ASSERT_EQ(host.presented.size(), 1u);
  EXPECT_EQ(Describe(host.presented[0]), "EQ " + std::to_string(kObjEquation) + " default 0 show");
  EXPECT_EQ(host.text, "Scalar  = 12\n");
}

}  // namespace
