// What programs ask of the system and the open workfile: version and process, the current page,
// its pages, observations and sample.
#include <string>
#include <vector>

#include <unistd.h>

#include "core/base/error_state.h"
#include "data/matrix/matrix_object.h"
#include "data/sample/sample.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

constexpr int32_t kErrNoWorkfile = 20;
constexpr double kVersionNumber = 14;

enum Id : int {
  kObsRange = 843, kObsSmpl = 844, kPid = 846, kVerNum = 1329, kWfPath = 1332, kIsPanel = 1334,
  kPageSmpl = 1336, kPageName = 1339, kPageCount = 1743, kPageList = 1747, kPageSmplIdx = 1826,
};

workfile* current_page() { return dynamic_cast<workfile*>(evaluator_host().CurrentPage()); }

ObjectRef number(double x) { return ObjectRef{scalar_ring_next(x), 0}; }

// The page, or error 20 when the function needs one and there is none.
workfile* required_page() {
  workfile* page = current_page();
  if (!page) SetError(kErrNoWorkfile);
  return page;
}

ObjectRef environment_function(Node& node) {
  const int id = node.kind;
  workfile* page = current_page();
  switch (id) {
    case kVerNum: return number(kVersionNumber);
    case kPid: {
      static const double pid = static_cast<double>(getpid());  // taken once, as at start-up
      return number(pid);
    }
    case kObsRange: return number(page ? page->ObsCount() : 0);
    case kObsSmpl: {
      if (!page) return number(0);
      const sample* s = page->CurrentSample();
      return number(s ? s->Count() : page->ObsCount());
    }
    case kIsPanel: return number(page && page->IsPanel() ? 1 : 0);
    case kPageCount: return number(page && page->Workbook() ? page->Workbook()->PageCount() : page ? 1 : 0);
    default: break;
  }
  if (!required_page()) return {};
  switch (id) {
    case kPageName: return make_string_value(page->Name());
    case kPageList: {
      std::string out;
      if (workbook* book = page->Workbook()) {
        for (int i = 0; i < book->PageCount(); ++i) out += " " + book->PageAt(i)->Name().str();
      } else {
        out = " " + page->Name().str();
      }
      return make_string_value(vstring(out));
    }
    case kWfPath: {
      const std::string path = page->Workbook() ? page->Workbook()->Path().str() : std::string();
      const size_t slash = path.find_last_of("/\\");
      return make_string_value(vstring(slash == std::string::npos ? std::string() : path.substr(0, slash + 1)));
    }
    case kPageSmpl: {
      sample* s = page->CurrentSample();
      return make_string_value(s ? s->GetSpec(false) : vstring("@all"));
    }
    default: {
      // The 1-based observation numbers of the current sample.
      const sample* s = page->CurrentSample();
      std::vector<double> included;
      for (int t = 0; t < page->ObsCount(); ++t)
        if (!s || s->IsIncluded(t)) included.push_back(t + 1);
      auto* out = new Vector(static_cast<int>(included.size()), true, false);
      for (size_t i = 0; i < included.size(); ++i) (*out)[static_cast<int>(i)] = included[i];
      return ObjectRef{out, 1};
    }
  }
}

}  // namespace

void register_environment_functions() {
  register_function_family({kObsRange, kObsSmpl, kPid, kVerNum, kWfPath, kIsPanel, kPageSmpl, kPageName, kPageCount,
                            kPageList, kPageSmplIdx},
                           environment_function);
}
