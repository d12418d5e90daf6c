// What programs ask of the system and the open workfile: version and process, the last error,
// the current page, its pages, frequency, structure, observations and sample.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/page.h"
#include "core/base/date_repr.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/workbook.h"
#include "lang/command/command_timer.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "platform/process/process_facts.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

constexpr double kVersionNumber = 14;

enum Id : int {
  kObsRange = 843, kObsSmpl = 844, kPid = 846, kVerNum = 1329, kWfPath = 1332, kIsPanel = 1334,
  kPageSmpl = 1336, kPageName = 1339, kPageCount = 1743, kPageList = 1747, kPageSmplIdx = 1826,
  kVerStr = 1330, kWfName = 1333, kPageRange = 1335, kPageFreq = 1337, kPageIds = 1338, kLastErrStr = 1368,
  kLastErrNum = 1369, kXGetStr = 1430, kXGetNum = 1431, kXVerStr = 1432, kXVerNum = 1433, kPageExist = 1742,
  kPageInIdx = 1828, kPageNotInIdx = 1829, kDataPath = 1323, kTbPath = 1328, kTempPath = 1383,
  kPaneTabMode = 1825, kPageIdx = 1827, kLinePath = 1324, kToc = 834, kGetThisType = 1381,
  kActive = 1367,
};

ProgramFacts& facts() {
  static ProgramFacts installed;
  return installed;
}

// A folder as the path functions give it, with its closing separator.
vstring folder_text(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return vstring(folder);
}

vstring installed_folder(std::string (*answer)()) { return folder_text(answer ? answer() : std::string()); }

// The edition word of this build in @VERSTR.
constexpr const char* kVersionText = "Tabrix Standard Edition";

workfile* current_page() { return dynamic_cast<workfile*>(evaluator_host().CurrentPage()); }

// The workbook of a page: its own link, else the open workfile that holds the current page.
workbook* page_book(const workfile* page) {
  if (!page) return nullptr;
  return page->Workbook() ? page->Workbook() : current_workbook();
}

ObjectRef number(double x) { return ObjectRef{scalar_ring_next(x), 0}; }

// The page, or error 20 when the function needs one and there is none.
workfile* required_page() {
  workfile* page = current_page();
  if (!page) SetError(kErrNoWorkfile);
  return page;
}

// The page's frequency in its text form ("Q", "A(Jul)", "D(Mon-Fri)" ...).
vstring frequency_text(const workfile& page) {
  char buffer[128] = {};
  int length = 0;
  if (!page.Frequency().ToText(buffer, sizeof buffer, &length, true, true)) return vstring();
  return vstring(std::string(buffer, static_cast<size_t>(std::max(length, 0))));
}

// Empty for an undated page of plain observation numbers, the identifier series' names for a
// page structured by identifiers, else "@date".
vstring page_identifiers(const workfile& page) {
  const WFStructure* structure = page.Structure();
  if (!structure) return vstring();
  if (structure->UseIrregular() && structure->Irregular()) {
    const WFIrregular& ids = *structure->Irregular();
    std::string names;
    for (int k = 0; k < ids.IdCount(); ++k) {
      const std::string name = ids.IdName(k).str();
      if (name.empty()) continue;
      if (!names.empty()) names += ' ';
      names += name;
    }
    return vstring(names);
  }
  return structure->IsUndatedFrequency() ? vstring() : vstring("@date");
}

// The page-length 0/1 vector of the observations v lists (1-based), or its complement.
ObjectRef observation_indicator(Node& node, const workfile& page, bool listed) {
  if (!check_argument_count(node, 1, 1)) return {};
  ObjectRef v = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  const BaseMatrix* m = as_matrix(v.obj);
  if (!m || m->TypeCode() == kObjSym) {
    function_operand_error(v.obj ? object_ref_type(v) : 227, kObjVector);
    object_ref_release(v);
    return {};
  }
  const int n = page.ObsCount();
  auto out = std::make_unique<Vector>(n, true, false);
  out->Fill(listed ? 0.0 : 1.0);
  for (const double x : *m) {
    // Not a whole observation number, or outside the page: an illegal sample.
    const double r = std::round(x);
    if (IsNA(x) || r != x || r < 1 || r > n) {
      SetError(kErrIllegalSample);
      break;
    }
    (*out)[static_cast<int>(r) - 1] = listed ? 1.0 : 0.0;
  }
  object_ref_release(v);
  return ErrorCode() ? ObjectRef{} : ObjectRef{out.release(), 1};
}

// The 1-based observation numbers of the page that x names: date texts (an svector, or the words
// of a text) or date numbers (a vector). Entries naming no observation of the page are dropped.
ObjectRef page_observation_numbers(Node& node, workfile& page) {
  const WFStructure* structure = page.Structure();
  if (structure && structure->UseIrregular() && !structure->IsPanel()) {
    SetErrorText(kErrIrregularPage, vstring("@pageidx"), vstring());
    return {};
  }
  if (page.IsPanel()) {
    SetError(kErrPanelDate);
    return {};
  }
  if (!check_argument_count(node, 1, 1)) return {};
  ObjectRef x = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  std::vector<double> numbers;
  const int kind = object_ref_type(x);
  const int n = page.ObsCount();
  // A text that names no observation of the page is dropped, not an error.
  auto add_text = [&](const vstring& text) {
    ErrorState saved;
    SaveError(saved);
    const int row = page.ObsIndexOf(text);
    RestoreError(saved);
    numbers.push_back(row + 1.0);
  };
  if (kind == kObjVector || kind == kObjRowVector || kind == kObjCoef) {
    for (const double date : *as_matrix(x.obj)) {
      if (IsNA(date)) {
        SetError(kErrInvalidDate);
        break;
      }
      const int obs = structure ? structure->ObsOfDate(DatePair(date_split_ms(date)), false) : -1;
      numbers.push_back(obs >= 0 ? obs + 1.0 : 0.0);
    }
  } else if (const auto* texts = dynamic_cast<const vecAlpha*>(x.obj)) {
    for (int i = 0; i < texts->Count(); ++i) add_text(texts->GetString(i));
  } else if (kind == kObjString || kind == kObjStringObj) {
    std::istringstream words(object_ref_text(x).str());
    for (std::string word; words >> word;) add_text(vstring(word));
  } else {
    function_operand_error(x.obj ? kind : 227, kObjVector);
  }
  object_ref_release(x);
  if (ErrorCode()) return {};
  numbers.erase(std::remove_if(numbers.begin(), numbers.end(), [n](double v) { return v < 1 || v > n; }),
                numbers.end());
  if (numbers.empty()) {
    SetError(kErrNoValidObs);
    return {};
  }
  auto* out = new Vector(static_cast<int>(numbers.size()), true, false);
  std::copy(numbers.begin(), numbers.end(), out->begin());
  return ObjectRef{out, 1};
}

ObjectRef environment_function(Node& node) {
  const int id = node.kind;
  workfile* page = current_page();
  switch (id) {
    case kVerNum: return number(kVersionNumber);
    case kPid: {
      static const double pid = static_cast<double>(process_id());  // taken once, as at start-up
      return number(pid);
    }
    case kObsRange: return number(page ? page->ObsCount() : 0);
    case kObsSmpl: {
      if (!page) return number(0);
      const sample* s = page->CurrentSample();
      return number(s ? s->Count() : page->ObsCount());
    }
    case kIsPanel: return number(page && page->IsPanel() ? 1 : 0);
    case kPageCount: return number(page_book(page) ? page_book(page)->PageCount() : page ? 1 : 0);
    case kVerStr: return make_string_value(vstring(kVersionText));
    case kDataPath: {
      std::error_code ec;
      return make_string_value(folder_text(std::filesystem::current_path(ec).string()));
    }
    case kTbPath: return make_string_value(installed_folder(facts().programFolder));
    case kLinePath: {
      // The folder of the running line's program file, in full; empty for a typed line.
      ExecutionHandler* handler = ExecutionHandler::Current();
      const std::string file = handler ? handler->CurrentLineFile() : std::string();
      if (file.empty()) return make_string_value(vstring());
      std::error_code ec;
      return make_string_value(folder_text(std::filesystem::absolute(file, ec).parent_path().string()));
    }
    case kTempPath: return make_string_value(installed_folder(facts().tempFolder));
    case kPaneTabMode: return number(facts().paneAndTabMode ? facts().paneAndTabMode() : 0);
    case kToc: {
      vstring status;
      const double seconds = command_timer().Elapsed(status);
      if (ExecutionHandler* handler = ExecutionHandler::Current()) handler->Context().StatusLine(status);
      return number(seconds);
    }
    case kActive: {
      // The console's counterpart of the active object window: the object "_THIS" names.
      const nobject* active = page ? page->ActiveObject() : nullptr;
      return make_string_value(active ? active->GetName() : vstring());
    }
    case kGetThisType: {
      // The type of the object that "_THIS" names.
      const nobject* active = page ? page->ActiveObject() : nullptr;
      vstring word = active ? active->TypeWord() : vstring("NONE");
      word.upr();
      return make_string_value(word);
    }
    case kXGetStr:
    case kXGetNum:
    case kXVerStr:
    case kXVerNum: return {};  // no external link: an empty value, no error
    case kLastErrNum:
    case kLastErrStr:
      if (!ExecutionHandler::ProgramRunning()) {
        SetErrorText(kErrProgramsOnly, vstring(id == kLastErrNum ? "@LASTERRNUM" : "@LASTERRSTR"), vstring());
        return {};
      }
      if (id == kLastErrNum) return number(ErrorLog::Get().lastErrorCode);
      return make_string_value(ErrorLog::Get().lastErrorText);
    case kWfName: {
      const workbook* book = page_book(page);
      if (!book) return make_string_value(vstring());
      // A workfile that was never saved (made by WFCREATE or read from a foreign file) has no
      // path yet: it goes by the name it was opened under.
      if (book->Path().isNull() || book->Path().str().empty()) return make_string_value(open_workbook_name(book));
      return make_string_value(vstring(std::filesystem::path(book->Path().str()).stem().string()));
    }
    case kPageExist: {
      if (!check_argument_count(node, 1, 1)) return {};
      const vstring name = eval_arg_string(node, 0, true);
      if (ErrorCode()) return {};
      const bool found = page && (page_book(page) ? page_book(page)->FindPage(name) != nullptr
                                                   : same_page_name(page->Name(), name));
      return number(found ? 1 : 0);
    }
    default: break;
  }
  if (!required_page()) return {};
  switch (id) {
    case kPageName: return make_string_value(page->Name());
    case kPageList: {
      std::string out;
      if (workbook* book = page_book(page)) {
        for (int i = 0; i < book->PageCount(); ++i) out += (i ? " " : "") + book->PageAt(i)->Name().str();
      } else {
        out = page->Name().str();
      }
      return make_string_value(vstring(out));
    }
    case kWfPath: {
      const std::string path = page_book(page) ? page_book(page)->Path().str() : std::string();
      const size_t slash = path.find_last_of("/\\");
      return make_string_value(vstring(slash == std::string::npos ? std::string() : path.substr(0, slash + 1)));
    }
    case kPageFreq: return make_string_value(frequency_text(*page));
    case kPageRange: return make_string_value(page->Structure() ? page->Structure()->Describe() : vstring());
    case kPageIds: return make_string_value(page_identifiers(*page));
    case kPageInIdx:
    case kPageNotInIdx: return observation_indicator(node, *page, id == kPageInIdx);
    case kPageIdx: return page_observation_numbers(node, *page);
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
                            kPageList, kPageSmplIdx, kVerStr, kWfName, kPageRange, kPageFreq, kPageIds, kLastErrStr,
                            kLastErrNum, kXGetStr, kXGetNum, kXVerStr, kXVerNum, kPageExist, kPageInIdx,
                            kPageNotInIdx, kDataPath, kTbPath, kTempPath, kPaneTabMode, kPageIdx, kLinePath, kToc,
                            kGetThisType, kActive},
                           environment_function);
}

void set_program_facts(const ProgramFacts& installed) { facts() = installed; }

const ProgramFacts& program_facts() { return facts(); }
