/*
 * Brings the objects of a source page into a destination and settles the argument record as it
 * goes. run_workfile_import evaluates the optional assignment, checks the rename list and
 * frequency, fixes the read kind, then alternates planning and the wizard until a plan holds.
 * After that it marks the source objects, builds the recorded command, and either passes the plan
 * to transfer_import or lets CreateFromSource move the whole source page. Failures travel through
 * the shared error state as well as return values, so clearing or testing that state at the wrong
 * step changes what the caller sees. The assignment evaluator is a shared pointer that must be set
 * before an import with an assignment runs.
 */
#include "data/merge/workfile_import.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/wildcard.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/match_merge/conversion_codes.h"
#include "data/merge/import_genr_hook.h"
#include "data/merge/import_page_structure.h"
#include "data/merge/import_plan.h"
#include "data/merge/import_source_spec.h"
#include "data/merge/import_transfer.h"
#include "data/merge/import_wizard_options.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "libs/common/text/text_helpers.h"
#include "platform/ui/ui_host.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

ImportGenrEvaluator g_genr = nullptr;

bool HasIds(workfile* page) {
  WFStructure* s = page ? page->Structure() : nullptr;
  return s && s->UseIrregular() && s->Irregular() && s->Irregular()->IdCount() > 0;
}
// A null page counts as unstructured here, yet Undated below answers false for it. AutomaticKind
// relies on both answers when there is no destination page.
bool Unstructured(workfile* page) { return page == nullptr || page->Structure()->IsUnstructured(); }
bool Undated(workfile* page) { return page != nullptr && !page->IsDated(); }

int PagePosition(workbook& book, workfile* page) {
  for (int i = 0; i < book.PageCount(); ++i)
    if (book.PageAt(i) == page) return i;
  return -1;
}

const char* TypeOption(int format) {
  switch (format) {
    case 105: return "type=access";
    case 107: return "type=dsn";
    case 109: return "type=odbc";
    default: return nullptr;
  }
}
bool DatabaseKind(int format) { return format == 105 || format == 107 || format == 109; }

// The table text as the link text and the recorded command write it.
std::string TableText(const WorkfileImportArgs& a) {
  // Blanks and tabs separate words, each word loses one trailing comma, and the words are joined
  // by single blanks: "Sheet1,", a tab and "A1:C9" become "Sheet1 A1:C9". Database tables skip
  // this and stay one quoted text, since their names may contain blanks.
  const std::string t = trim_spaces_and_tabs(a.tableText.str());
  if (t.empty() || t == "<data table>") return {};
  if (DatabaseKind(a.sourceFormat)) return "\"" + t + "\"";
  std::string out, word;
  auto flush = [&]() {
    if (word.empty()) return;
    if (word.back() == ',') word.pop_back();
    out += (out.empty() ? "" : " ") + word;
    word.clear();
  };
  for (char c : t) {
    if (c == ' ' || c == '\t') flush();
    else word += c;
  }
  // The last word has no blank after it, so the loop leaves it pending.
  flush();
  return out;
}

// The frequency as the link text writes it: only when @freq was given and the read is not
// sequential; the settled record's text with @id, else the text as typed.
std::string FrequencyWord(const WorkfileImportArgs& a, const ImportFrequency& freq) {
  if (a.frequencyText.isNull() || a.kind == kImportSequential) return {};
  if (!a.sourceIds.isNull() && !freq.IsEmpty()) return import_frequency_text(freq).str();
  return trim_spaces_and_tabs(a.frequencyText.str());
}

// Decides the read kind when it was left automatic.
int AutomaticKind(const WorkfileImportArgs& a) {
  // The order of the tests decides the result: a dated source without identifiers is tried first,
  // then an unstructured destination, then a dated one. The object count matters in the later
  // tests, where one object suggests a plain sequential copy.
  workfile* d = a.destinationPage;
  workfile* s = a.sourcePage;
  const int objects = a.objects ? a.objects->Count() : 0;
  if (!Undated(d) && !Unstructured(s) && !HasIds(s)) {
    // A dated source keeps its own dates.
    return a.destinationIds.isNull() ? kImportDated : kImportMatched;
  }
  if (Unstructured(d)) return objects <= 1 ? kImportSequential : kImportMatched;
  // The destination cannot be null here, because Unstructured has already taken that case.
  if (d->IsDated()) return kImportDated;
  // The destination is now structured but undated. Two objects, identifiers on either side or a
  // structured source are each enough for a matched read; one object from an unstructured page
  // without identifiers is read sequentially.
  if (objects >= 2 || !a.destinationIds.isNull() || !a.sourceIds.isNull() || !Unstructured(s)) return kImportMatched;
  return kImportSequential;
}

// Rebuilds the word list from nothing, so a caller that has already put words there must save them
// first. Options go in as separate entries, in the order in which the command is to be recorded.
void RecordCommand(WorkfileImportArgs& a, const ImportFrequency& freq, bool anySeries) {
  a.recordedWords.clear();
  if (!anySeries) {
    a.recordedCommand = vstring();
    return;
  }
  a.recordedCommand = vstring(a.kind == kImportNewPage ? "PAGELOAD" : "IMPORT");
  auto add = [&](const std::string& w) {
    if (!w.empty()) a.recordedWords.emplace_back(w);
  };
  if (const char* type = TypeOption(a.sourceFormat)) add(type);
  // The recorded command outlives the import, so the password is masked before the source text
  // enters it.
  add(mask_source_password(a.sourceText).str());
  std::string table = trim_spaces_and_tabs(a.tableText.str());
  if (!table.empty() && table != "<data table>") {
    if (DatabaseKind(a.sourceFormat)) {
      add("\"" + table + "\"");
    } else {
      // Each table word becomes its own entry: "Sheet1 A1:C9" is recorded as two words.
      const std::string words = TableText(a);
      size_t pos = 0;
      while (pos < words.size()) {
        const size_t blank = words.find(' ', pos);
        add(words.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos));
        if (blank == std::string::npos) break;
        pos = blank + 1;
      }
    }
  }
  const std::string f = FrequencyWord(a, freq);
  if (!f.empty()) add("@freq"), add(f);
  // A new page is recorded as PAGELOAD and gets neither conversion options nor "dropempty".
  if (a.recordedCommand == "IMPORT") {
    const ContractSpec& c = a.contraction;
    // At most one "c=" word is written. A contraction method takes precedence, and the expansion
    // is looked at just when the contraction is left at its default.
    if (c.method == kContractDefault) {
      const std::string up = low_to_high_keyword(expansion_to_conversion(a.expansion));
      if (!up.empty()) add("c=" + up);
    } else {
      // Matched reads combine observations by identifier and have their own keyword table; the
      // other kinds use the frequency conversion keywords.
      const std::string word = a.kind == kImportMatched
                                   ? contraction_keyword(c.method)
                                   : high_to_low_keyword(contraction_to_conversion(c.method), 0);
      if (!word.empty()) add("c=" + word);
      if (c.naHandling == kContractNAPropagate) add("propnas");
      if ((c.method == kContractSplit || c.method == kContractSplitLast) && c.optionText[0] != '\0')
        add(std::string("indexes=\"") + c.optionText + "\"");
    }
    if (a.dropEmpty) add("dropempty");
  }
  if (!a.sourceIds.isNull()) add("@id"), add(a.sourceIds.str());
  if (!a.destinationIds.isNull()) add("@destid"), add(a.destinationIds.str());
  if (!a.sampleText.isNull()) add("@smpl"), add(a.sampleText.str());
  if (!a.renameText.isNull()) add("@rename"), add(a.renameText.str());
}

// The link text, conversion code and source specification of each object.
void MarkImportedObjects(WorkfileImportArgs& a) {
  const std::vector<series*> objects = list_series(a.objects);
  const int code = import_conversion_code(a.expansion, a.contraction.method, a.contraction.naHandling);
  // Without a conversion option the objects keep the methods they came with.
  const bool given = a.expansion != 0 || a.contraction.method != kContractDefault;
  for (series* s : objects) {
    if (given) s->SetConversionMethods(static_cast<uint16_t>(code));
    // Clipboard contents cannot be read again later, so such objects get no source specification.
    if (!a.clipboard) set_import_source_spec(*s, import_link_text(a, s->GetName()), a.link);
  }
}

// Runs before planning, so that a series made by the assignment is imported along with the others.
// The text is trimmed and upper-cased before evaluation.
bool RunGenr(WorkfileImportArgs& a) {
  if (a.genrText.isNull()) return true;
  if (g_genr == nullptr) {
    SetError(kErrInternal);
    return false;
  }
  CurrentWorkfileScope scope(a.sourcePage);
  series* target = nullptr;
  if (!g_genr(*a.sourcePage, vstring(upper_ascii(trim_spaces_and_tabs(a.genrText.str()))), &target)) return false;
  if (target != nullptr && a.objects != nullptr) {
    bool listed = false;
    // The assignment may overwrite a series that is already listed; adding it again would import
    // it twice.
    for (int i = 0; i < a.objects->Count(); ++i) listed = listed || a.objects->Member(i) == target;
    if (!listed) a.objects->Add(target, 0, target->GetName(), false, -1, false);
  }
  return !ErrorCode();
}

// Settles a.link and returns true on every path. When no question may be asked, the link setting
// stays as it came and no LINK word is added.
bool OfferLink(WorkfileImportArgs& a) {
  if (answer_without_asking()) return true;
  if (a.clipboard) {
    a.link = false;
    return true;
  }
  const int box = a.link ? kMsgYesNo : kMsgNoYes;
  const int answer = message_box(box, "Link imported series and alpha object(s) to external source?", 0, 0, -1, 0,
                                 nullptr);
  // Any answer other than yes, including a closed box, turns linking off.
  a.link = answer == kAnswerYes;
  if (a.link) a.recordedWords.emplace_back("LINK");
  return true;
}

// Whether a given frequency differs from the page's.
bool FrequencyDiffers(workfile& page, const ImportFrequency& freq) {
  const FreqSpec& own = page.Frequency();
  // A given start date counts as a difference even when unit and multiple agree, because the page
  // may begin elsewhere.
  return own.unit != freq.spec.unit || own.mult != freq.spec.mult || freq.hasStart;
}

// A new page or a new workfile: the source page itself becomes the destination.
bool CreateFromSource(WorkfileImportArgs& a, const ImportFrequency& freq) {
  workfile& page = *a.sourcePage;
  const vstring srcIds = a.sourceIds;
  // A lone "@date" names no identifier series, so it falls to the branch below, which redates the
  // page if a differing frequency was given.
  if (!srcIds.isNull() && lower_ascii(trim_spaces_and_tabs(srcIds.str())) != "@date") {
    ParsedImportIds parsed;
    if (!parse_import_ids(srcIds, parsed)) {
      SetErrorText(kErrImportSourceIds, srcIds, vstring());
      return false;
    }
    std::vector<vstring> args = parsed.argumentList;
    // A date identifier without arguments makes the code look for the date series among the
    // objects; the names found then serve as the arguments.
    if (parsed.datePosition >= 0 && args.empty()) {
      vstring answer;
      ImportFrequency detected;
      if (!detect_date_ids(answer, detected, page, list_series(a.objects), true)) {
        SetError(kErrImportDateStructure);
        return false;
      }
      ParsedImportIds found;
      parse_import_ids(answer, found);
      args = found.nameList;
    }
    if (!restructure_import_page(page, parsed.nameList, args, freq)) return false;
  } else if (!freq.IsEmpty() && FrequencyDiffers(page, freq)) {
    if (!redate_import_page(page, freq)) return false;
  }
  // Renames and discards.
  vstring dates, others;
  page_id_names(page, dates, others);
  // Blanks around the list and around each name make this a whole-word search: "year" is found in
  // " year id ", while "yea" is not. Identifier series found here are neither renamed nor
  // discarded, as the page structure depends on them.
  const std::string idWords = " " + lower_ascii(dates.str() + " " + others.str()) + " ";
  std::vector<vstring> discard;
  for (series* s : list_series(a.objects)) {
    const vstring old = s->GetName();
    if (idWords.find(" " + lower_ascii(old.str()) + " ") != std::string::npos) continue;
    vstring name = old;
    if (!a.renameText.isNull()) {
      vstring renamed = old;
      if (rename_name_by_list(renamed, a.renameText.optr(), nullptr, true)) name = vstring(upper_ascii(renamed.str()));
    }
    // A discard name may be given in its old or its renamed form.
    const bool listed = a.sourceInfo && std::any_of(a.sourceInfo->discardNames.begin(), a.sourceInfo->discardNames.end(),
                                                    [&](const vstring& n) {
                                                      return n.caselessEqual(old) || n.caselessEqual(name);
                                                    });
    if (listed) {
      // Deletion waits until the loop ends, because the loop still walks pointers to these series.
      discard.push_back(old);
      continue;
    }
    if (name.str() == old.str()) continue;
    // Renaming onto another object of the page would leave two objects of one name.
    nobject* clash = page.FindObject(name, 0, false);
    // Finding the series itself is no clash.
    if (clash != nullptr && clash != s) {
      SetErrorText(kErrImportLocked, name, vstring());
      return false;
    }
    s->SetName(name, false);
  }
  for (auto it = discard.rbegin(); it != discard.rend(); ++it) {
    for (int i = 0; a.objects && i < a.objects->Count(); ++i)
      if (a.objects->Member(i) && a.objects->Member(i)->GetName().caselessEqual(*it)) {
        // The list entry goes before the object is deleted, so the list never holds a pointer to a
        // destroyed series.
        a.objects->Remove(i);
        break;
      }
    page.DeleteObject(*it, 0, false);
  }
  // Errors left by lookups or deletions must not reach the caller, who reads the pending error as
  // the outcome of the import.
  ClearError();
  if (a.sourceBook == nullptr) {
    SetError(kErrInternal);
    return false;
  }
  const int position = PagePosition(*a.sourceBook, &page);
  std::unique_ptr<workfile> detached = a.sourceBook->DetachPageAt(position);
  if (!detached) {
    SetError(kErrInternal);
    return false;
  }
  if (!a.newPageName.isNull()) detached->SetName(a.newPageName);
  // Ownership moves away in both branches below, so a plain pointer is kept for naming the page
  // and for destinationPage.
  workfile* raw = detached.get();
  if (a.kind == kImportNewWorkfile) {
    auto book = std::make_unique<workbook>(std::move(detached));
    book->SetModified(true);
    workbook* opened = add_open_workbook(std::move(book), a.newWorkfileName);
    if (opened == nullptr) return false;
    a.destinationBook = opened;
  } else {
    a.destinationBook->AddPage(std::move(detached));
    if (!a.newPageName.isNull()) a.destinationBook->AssignPageName(*raw, a.newPageName);
  }
  a.destinationPage = raw;
  // The page now belongs to the destination. Clearing the source pointer and the object list keeps
  // the caller from deleting or importing it again.
  a.sourcePage = nullptr;
  if (a.objects) a.objects->Clear();
  return true;
}

}  // namespace

void set_import_genr_evaluator(ImportGenrEvaluator evaluator) { g_genr = evaluator; }
ImportGenrEvaluator import_genr_evaluator() { return g_genr; }

int import_mode_from_word(const vstring& word) {
  const std::string w = lower_ascii(trim_spaces_and_tabs(word.str()));
  if (w == "o") return kImportOverwrite;
  if (w == "u") return kImportUpdate;
  if (w == "m" || w == "ms") return kImportMergePreferSource;
  if (w == "md") return kImportMergePreferDest;
  if (w == "r") return kImportRename;
  if (w == "p") return kImportProtect;
  if (w == "uo") return kImportUpdateOverwrite;
  return 0;
}

vstring mask_source_password(const vstring& source) {
  std::string text = source.str();
  // The search runs on the lower-cased copy and the pieces are cut from the original, which works
  // because both have the same length. In "DSN=x;PWD=abc;UID=u" the field starts at 6, the ";" is
  // at 13 and copying resumes at 14, giving "DSN=x;PWD=*****;UID=u".
  const std::string lower = lower_ascii(text);
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t at = lower.find("pwd=", pos);
    if (at == std::string::npos) break;
    out += text.substr(pos, at + 4 - pos) + "*****";
    const size_t semi = text.find(';', at + 4);
    // Without a closing ";" the value runs to the end, so nothing after it is copied.
    if (semi == std::string::npos) {
      pos = text.size();
      break;
    }
    out += ";";
    pos = semi + 1;
  }
  out += text.substr(std::min(pos, text.size()));
  return vstring(out);
}

vstring import_link_text(const WorkfileImportArgs& a, const vstring& sourceName) {
  std::string text = "***IMPORT";
  if (const char* type = TypeOption(a.sourceFormat)) text += std::string("(") + type + ")";
  // The source is stored with any password masked: link texts are saved in the workfile.
  text += " \"" + mask_source_password(a.sourceText).str() + "\" ";
  const std::string table = TableText(a);
  if (!table.empty()) text += table;
  ImportFrequency freq;
  parse_import_frequency(a.frequencyText, freq);
  const std::string f = FrequencyWord(a, freq);
  if (!f.empty()) text += " @freq " + f;
  // "@destid" is written here just together with "@id", whereas RecordCommand writes the two
  // independently.
  if (!a.sourceIds.isNull()) {
    text += " @id " + trim_spaces_and_tabs(a.sourceIds.str());
    if (!a.destinationIds.isNull()) text += " @destid " + trim_spaces_and_tabs(a.destinationIds.str());
  }
  if (!a.sampleText.isNull()) text += " @smpl " + a.sampleText.str();
  text += " @keep \"" + sourceName.str() + "\"";
  return vstring(text);
}

int run_workfile_import(WorkfileImportArgs& a) {
  if (a.sourcePage == nullptr) {
    SetError(kErrImportUnmatched);
    return kImportResultFailed;
  }
  if (!RunGenr(a)) return kImportResultDone;
  if (!a.renameText.isNull() && !validate_rename_list(a.renameText.optr())) {
    SetErrorText(kErrRenameSpec, a.renameText, vstring());
    return kImportResultFailed;
  }
  ImportFrequency freq;
  if (!parse_import_frequency(a.frequencyText, freq)) {
    SetErrorText(kErrImportFrequency, a.frequencyText, vstring());
    return kImportResultFailed;
  }
  // A missing destination overrides the requested kind, since there is no page to read into.
  if (a.destinationBook == nullptr) {
    a.kind = kImportNewWorkfile;
  } else if (a.destinationPage == nullptr) {
    a.kind = kImportNewPage;
  }
  if (a.kind == kImportNewWorkfile || a.kind == kImportNewPage) {
    if (!Unstructured(a.sourcePage)) a.interaction = kImportNoWizard;
  }
  // Remembered because a.kind is overwritten next, and the fallback to a sequential read may apply
  // just to a kind the driver chose itself.
  const bool automatic = a.kind == kImportAutomatic;
  if (automatic) a.kind = AutomaticKind(a);

  ImportPlan plan;
  if (a.sourceInfo) plan.discard = a.sourceInfo->discardNames;
  // Taken after the assignment has run, so a series it created is included.
  const std::vector<series*> objects = list_series(a.objects);
  const ImportWizardRunner wizard = import_wizard_runner();
  // With the wizard ruled out, the loop below ends in its first pass, by success or by failure,
  // and a null runner is never called.
  if (wizard == nullptr || in_program()) a.interaction = kImportNoWizard;
  for (bool first = true;; first = false) {
    if (!check_import_ids(a.destinationIds, a.sourceIds, freq, a.kind, a.destinationPage, a.sourcePage,
                          objects)) {
      if (first && automatic && a.kind == kImportMatched) a.kind = kImportSequential;
    }
    const bool planned = plan_import(plan, a.destinationPage, a.sampleText, a.sourcePage, a.sourceSampleText, a.kind,
                                     a.destinationIds, a.sourceIds, freq, a.objects);
    // In wizard-first mode a good first plan still goes to the wizard, which shows it for
    // confirmation.
    if (planned && !(first && a.interaction == kImportWizardFirst)) break;
    if (!planned && a.interaction == kImportNoWizard) return kImportResultFailed;
    if (!planned && ErrorCode()) {
      // A first-pass error in wizard-first mode is dropped unreported, since the wizard opens in
      // any case.
      if (!first || a.interaction != kImportWizardFirst) ReportError();
      ClearError();
    }
    ImportWizardOptions options = ImportWizardOptions::FromImport(a, freq);
    const int result = wizard(options, plan);
    if (result == kWizardBack) {
      // The choices are saved before going back, so the front end sees what the user entered.
      options.ApplyTo(a, freq);
      ClearError();
      return kImportResultBack;
    }
    if (result != kWizardFinish) {
      SetError(kErrSilent);
      return kImportResultCancelled;
    }
    options.ApplyTo(a, freq);  // plan again with the record's options
  }

  OfferLink(a);
  MarkImportedObjects(a);
  // The LINK word is already in the list and RecordCommand clears it, so it is saved here and
  // appended afterwards.
  std::vector<vstring> extra = a.recordedWords;
  RecordCommand(a, freq, !objects.empty());
  for (const vstring& w : extra) a.recordedWords.push_back(w);

  // Relies on the enum order: the values up to kImportAppend write into an existing page, the ones
  // above build a new page or workfile.
  if (a.kind <= kImportAppend) {
    ImportTransferArgs t;
    t.plan = &plan;
    t.objects = a.objects;
    t.renameText = a.renameText;
    t.flags = a.flags;
    t.contraction = a.contraction;
    t.expansion = a.expansion;
    std::vector<series*> written;
    t.written = a.dropEmpty ? &written : nullptr;
    t.recorded = &a.recordedWords;
    const int failed = transfer_import(t);
    a.flags = t.flags;
    plan.Reset();
    if (!ErrorCode() && a.dropEmpty) {
      for (series* s : written) {
        if (s->IsAlpha()) continue;
        bool any = false;
        // Stops at the first value that is present. A series of length zero counts as having no
        // data and is deleted too.
        for (int i = 0; i < s->Length() && !any; ++i) any = !std::isnan(s->Value(i));
        if (!any && s->Page()) s->Page()->DeleteObject(s->GetName(), 0, false);
      }
    }
    return failed == 0 ? kImportResultDone : kImportResultFailed;
  }
  // The plan was made against the source page, so it is dropped before that page is restructured
  // and moved.
  plan.Reset();
  if (!CreateFromSource(a, freq)) return kImportResultFailed;
  return kImportResultDone;
}
