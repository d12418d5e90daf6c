#pragma once
// nobject: the base of every object a user can name, keep in a page, list, show and save. Its
// data block starts with a fixed header (window, label, dependency, graph attributes, update
// stamp, creation time, view and protection bytes, name); the type's own data follows it.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/name_rules.h"
#include "core/objects/nob_label.h"
#include "core/objects/object.h"
#include "core/objects/object_hooks.h"
#include "core/objects/update_stamp.h"
#include "core/options/option_table.h"

class CommandOptions;
class ObjectWindow;  // the object's window (window framework)

// Protection bits of the header.
inline constexpr uint8_t kProtectNoDelete = 1;
inline constexpr uint8_t kProtectNoRename = 2;
inline constexpr uint8_t kProtectNoEdit = 4;
inline constexpr uint8_t kProtectInUse = 64;
inline constexpr uint8_t kProtectSystem = 128;

// A keyed record of an object's attributes (the keyed export of the data layer fills a JSON object).
class AttributeRecord {
public:
  virtual ~AttributeRecord() = default;
  virtual void Clear() = 0;
  virtual void Set(const vstring& member, const vstring& value) = 0;
};
struct AttributeWriteOptions {
  bool withAttributes = false;
  const char* dateFormat = "%Y-%m-%d %H:%M:%S";  // strftime form of "_last_update"
};

struct NobHeader {
  ObjectWindow* window = nullptr;
  nobLabel* label = nullptr;            // owned
  DependencySpec* dependency = nullptr; // owned
  HeaderCompanion* companion = nullptr; // owned
  object* graphAttributes = nullptr;    // owned
  UpdateStamp stamp;
  int64_t creationTime = 0;
  uint16_t conversion = 0;  // low 4 bits high-to-low, bits 8-12 low-to-high
  uint8_t userVisible = 0;
  uint8_t lastView = 0;
  uint8_t flagBytes[4] = {};
  uint8_t protection = 0;
  char name[kMaxObjectNameLength + 1] = {};
};

// The static type information of a class.
struct ClassDescriptor {
  const KeywordTable* viewTable = nullptr;
  const KeywordTable* secondTable = nullptr;
  const void* buttonBar = nullptr;
  int identifier = 810;
  const char* extension = "";
  void* lastWindowSetting = nullptr;
  void* secondSetting = nullptr;
  int code = 108;
};

class nobject : public bufferObject {
public:
  explicit nobject(uint64_t dataBytes = 0);
  ~nobject() override;

  // ---- object and bufferObject replacements ----
  int64_t WriteChildren(workIOFile& file) override;
  int TypeCode() const override { return 0; }
  vstring NameText() const override { return GetName(); }
  vstring GetName() const override;
  void ListEntryText(vstring& textOut, int& typeOut, char* buffer, int length) const override;
  vstring AttributeText(const vstring& name) const override;
  MemberResult& GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) override;
  bool CanModify() const override;
  bool IsUserVisible() const override { return header() ? header()->userVisible != 0 : false; }
  bool IsNamedObject() const override { return true; }
  KeywordTable MemberTable() const override;
  KeywordTable CommonMemberTable() const override { return MemberTable(); }
  int OnAddUse() override;

  // ---- holder, names, storing ----
  virtual ObjectHolder* GetHolder(int flags = 0);
  virtual void SetHolder(ObjectHolder* container);
  virtual bool Rename(const vstring& name, bool check, bool visible);
  virtual bool RenameIn(ObjectHolder* page, const vstring& name, bool check, bool visible);
  virtual vstring SecondaryName() const { return GetName(); }
  // With check: the name rules; a refused name is error 17 and result false.
  virtual bool SetName(const vstring& name, bool check);
  void SetNameRaw(const char* characters);
  bool PlaceInPage(ObjectHolder* page, const vstring& name, bool check, bool visible);
  nobject* StoreReplacing(ObjectHolder* page, const vstring& name, bool differentTypeForbidden, bool ask,
                          const nobject* reference);
  // Tries name + "X" when the name is refused; name receives the name used.
  bool StoreWithFallbackName(vstring& name, ObjectHolder* page);
  bool RemoveFromHolder();
  virtual vstring CommandName() const;
  virtual const ClassDescriptor& ClassInfo() const;
  int ClassInfoCode() const { return ClassInfo().code; }

  // ---- header ----
  NobHeader* header() const { return static_cast<NobHeader*>(Data()); }
  bool HasHeader() const { return Data() != nullptr; }
  // The type's own data behind the header.
  void* TypeData() const { return Aux(); }
  bool ResizeData(uint64_t dataBytes);
  uint8_t GetFlagByte(int pos) const;
  void SetFlagByte(int pos, uint8_t value);
  ObjectWindow* GetWindow() const { return header() ? header()->window : nullptr; }
  void SetWindow(ObjectWindow* w) { if (header()) header()->window = w; }
  void ForgetWindow() { SetWindow(nullptr); }
  virtual int LastView() const { return header() ? header()->lastView : 0; }
  void SetLastView(uint8_t v) { if (header()) header()->lastView = v; }
  uint16_t ConversionMethods() const { return header() ? header()->conversion : 0; }
  void SetConversionMethods(uint16_t c) { if (header()) header()->conversion = c; }
  void SetUserVisible(bool v) { if (header()) header()->userVisible = v ? 1 : 0; }
  void SetProtection(uint8_t p) { if (header()) header()->protection = p; }
  UpdateStamp Stamp() const { return header() ? header()->stamp : UpdateStamp{}; }
  int64_t UpdateSeconds() const { return header() ? header()->stamp.seconds : 0; }
  int64_t CreationTime() const { return header() ? header()->creationTime : 0; }
  void SwapHeader(nobject& other);
  // The names of the objects at the ends of the dependency chains: a source whose own record
  // has sources stands for its leaves. Each name once, followed by a blank, quoted when it holds
  // a blank; empty without a record.
  vstring LeafSourcesText() const;

  virtual void MarkModified();
  virtual void SetUpdateTime(int64_t seconds);
  virtual void SetUpdateStamp(const UpdateStamp& stamp);
  virtual int IndexTag() const { return indexTagSet_ ? indexTag_ : 0; }
  virtual void SetIndexTag(int n);
  virtual int ProtectionFlags() const;
  virtual bool CanReplace() const;
  virtual bool CanDelete() const { return !(ProtectionFlags() & kProtectNoDelete); }
  virtual bool CanRename() const { return !(ProtectionFlags() & kProtectNoRename); }
  // In use by a dependent view or link: its shape may not change under them.
  bool HasDependents() const { return (ProtectionFlags() & kProtectInUse) != 0; }
  virtual bool IsLinked() const { return IsDbLink() || IsDataSetLink(); }
  // Series use it to leave their stamp alone.
  virtual bool StampSuppressed() const { return false; }
  virtual bool IsPageBuiltin() const;
  virtual bool IsView() const { return false; }
  // The update time the object had on file (0 when none).
  int64_t FileTime() const { return fileTime_; }
  void SetFileTime(int64_t t) { fileTime_ = t; }

  // ---- copies, views, commands ----
  virtual nobject* Copy();
  virtual nobject* CopyAlias() { return Copy(); }
  virtual nobject* MakeView(int code, int flags, vstring* commandOut) { return nullptr; }
  // The options the view or procedure of the code accepts: the class's tables for the methods it
  // runs itself, else those of the procedures common to all objects, else the view hooks'; none
  // for the object's own default view, any for a code that nothing runs (refused as not
  // implemented, object_method.h). A class that runs a method overrides both.
  virtual const OptionTable& MethodOptions(int code) const;
  // Whether the method of the code is a view, which the option P asks to print: identifiers
  // below 200 are views, the others procedures.
  virtual bool IsViewMethod(int code) const { return code < 200; }
  // Runs the view or procedure of the code, its options filled against MethodOptions(code)
  // (run_object_method, object_method.h, fills them).
  virtual object* HandleCommand(int& code, const CommandOptions& options, const vstring& text);
  object* LabelCommand(const vstring& text, const CommandOptions& options);
  // Prepares a view for display: its view code and button bar set, or, with an error pending, the
  // view deleted and the error handled by errorMode (1 report, 0 clear, -1 give null).
  object* ShowView(int code, object* view, const void* buttonBar, int errorMode, vstring* commandOut);
  virtual int ViewCodeByName(const vstring& word);
  virtual bool HasMember(const vstring& word);
  virtual vstring MemberList() const { return vstring(); }
  // The items of list-like objects (their count and texts); none in the base.
  virtual int ItemCount() const { return 0; }
  virtual vstring ItemText(int i) const { return vstring(); }
  // The items joined by separator (one blank when null), each quoted when it holds a blank.
  vstring ItemListText(const char* separator) const;
  virtual vstring AttributeNames(const vstring& separator, bool withUser) const;
  vstring ListColumnText(int column) const;
  // The attributes as members of a keyed record; false when a user break ends it.
  virtual bool WriteAttributes(AttributeRecord& record, const AttributeWriteOptions& options) const;
  // START, END and OBS come from the series layer; other objects give empty texts.
  virtual vstring StartText() const { return vstring(); }
  virtual vstring EndText() const { return vstring(); }
  virtual vstring ObsText() const { return vstring(); }
  virtual void OpenWindow() { object_environment().OpenObjectWindow(*this); }
  // Estimation objects build models from their specification.
  virtual bool CanMakeModel() const { return false; }
  virtual vstring ModelText() const { return vstring(); }
  // A model over this object stored beside it under argument (unnamed when empty).
  nobject* MakeModel(const vstring& argument, vstring* commandOut);
  // The SORT procedure of series, alpha series and groups: "sort(key, ...)" words.
  void SortCommand(const vstring& text);
  // Sorts by up to three keys; the series layer implements it.
  virtual void SortByKeys(const std::vector<vstring>& keys) {}
  bool CloseWindow();
  // The command text that recorded commands use (e.g. "LABEL" keeps its typed case through it).
  void SetTypedCommandLine(const vstring& line) { typedCommandLine_ = line; }

  // ---- transfer ----
  // Writes the object as one object of a page (record, children, extra record, labels, table
  // entry): the table index, or 0 when nothing was entered.
  int32_t WriteObject(workIOFile& file);
  // Writes the object's extra record (attributes of matrices and series): its reference, or 0.
  virtual uint64_t WriteExtra(workIOFile& file) { return 0; }
  // Reads an extra record of type 55.
  virtual void ReadAttributes(workIOFile& file, const ObjEntry& entry) {}
  // Called after the record was read; may hand back a different object (or null).
  virtual nobject* FinishLoad() { return this; }
  virtual int CurrentView() const { return LastView(); }
  void SetGraphAttributes(object* attributes);
  object* GraphAttributes() const { return header() ? header()->graphAttributes : nullptr; }

  // ---- labels, attributes, history ----
  nobLabel* GetLabel(bool create);
  void SetLabel(const nobLabel* source, bool mergeOld);
  virtual void CopyLabelFrom(const nobject& other, bool flag);
  void ClearLabel();
  static void MergeLabel(nobLabel& target, const nobLabel& source);
  void AddHistory(const vstring& text, bool mark);
  void AddRemark(const vstring& text);
  void ClearHistory();
  void ClearRemarks();
  vstring LastHistoryLine() const;
  void LogCommand(const vstring& command, const vstring& sampleText);
  vstring LabelLineAt(int i) const;
  void SetLabelLineAt(int i, const vstring& text);
  virtual vstring LabelLine(int i) const;
  void SetLabelLine(int i, const vstring& text);
  vstring LabelField(int i) const;
  int AttributeId(const vstring& name) const;
  vstring AttributeRef(int id) const;
  int SetAttribute(int position, const vstring& name, const vstring& value, bool removeIfEmpty, bool keepOld,
                   bool titleCase);
  void SetDescription(const vstring& text);
  void SetDisplayName(const vstring& text);
  void SetSource(const vstring& text);
  void SetUnits(const vstring& text);
  vstring GetDisplayName() const;
  vstring TitleOrUntitled() const;
  bool SetAttributeIf(const vstring& name, const vstring& value, int mode);
  bool ReplaceAttributeIf(const vstring& name, const vstring& expected, const vstring& value);
  bool AttributeEquals(const vstring& name, const vstring& value) const;
  int CompareAttributes(const vstring& first, const vstring& second) const;
  bool RenameAttribute(const vstring& from, const vstring& to);
  bool RemoveAttribute(const vstring& name);
  void CustomAttributeAt(int i, vstring& name, vstring& value) const;
  vstring CustomAttributeNames(const vstring& separator) const;
  void AddLabelText(const vstring& text);
  vstring LabelText(bool tags) const;
  void ParseLabelText(const vstring& text);
  void SetLabelText(const vstring& text) { ParseLabelText(text); MarkModified(); }
  // The update time as the label view shows it (local time, by the program's date style).
  vstring UpdateTimeText() const;

protected:
  ObjectHolder* holder_ = nullptr;

private:
  bool AllocateHeader(uint64_t dataBytes);
  void PassStampToHolder(bool markPreview);

  int32_t untitled_ = 1;
  int32_t indexTag_ = 0;
  int32_t indexCompanion_ = 0;
  bool indexTagSet_ = false;
  int64_t fileTime_ = 0;
  std::unique_ptr<object> ownedCompanion_;
  vstring typedCommandLine_;
};

// The spreadsheet view options kept in flag byte 0 of a series or group: bit 0 unless "A", bit 2
// "NL", bit 3 "T"/"TRANSPOSE" (and "W" on a page whose wide test is false), bit 4 "C"/"COMPARE",
// bit 5 "W"/"WIDE" on a page whose wide test is true. The options are those of kSheetViewOptions.
uint8_t ParseViewOptions(nobject& obj, const CommandOptions& options);
// "tform=" (the transformation the sheet shows) is accepted; the sheet shows the values as they
// are.
inline constexpr OptionSpec kSheetViewOptionSpecs[] = {
    {.name = "c", .spellings = "compare"},
    {.name = "a"},
    {.name = "nl"},
    {.name = "w", .spellings = "wide"},
    {.name = "t", .spellings = "transpose"},
    {.name = "tform", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "level dif d dify dy pch pc pcha pca pchy pcy log dlog def default"},
};
inline constexpr OptionTable kSheetViewOptions{kSheetViewOptionSpecs};
vstring ViewOptionsText(uint8_t flags, bool sourceIsSeries, bool pageWide);

// The codes the named-object command handler serves itself.
bool is_generic_object_command(int code);
// The common view and procedure table of all named objects.
const KeywordTable& common_view_table();
// Reserved (computed) attribute names: their identifier, or -1.
int reserved_attribute_id(const vstring& name);
bool is_label_attribute_name(const vstring& name);
// Frequency-conversion method words of a header conversion word.
vstring conversion_word_high_to_low(uint16_t conversion);
vstring conversion_word_low_to_high(uint16_t conversion);
// A scope guard: at its end an unnamed object is released, a named one gives back one use.
class ObjectUseGuard {
public:
  explicit ObjectUseGuard(nobject* obj) : obj_(obj) {}
  ~ObjectUseGuard();
  ObjectUseGuard(const ObjectUseGuard&) = delete;
  ObjectUseGuard& operator=(const ObjectUseGuard&) = delete;

private:
  nobject* obj_;
};
// Stores a new object in a page (see the storing rules); the object is deleted when it cannot be
// stored, so the caller never owns it afterwards. Returns the object or null.
nobject* store_object(ObjectHolder* page, nobject* obj, const vstring& name, bool reportErrors,
                      bool dropUnnamedInProgram, const vstring& remark, const nobject* reference, bool openWindow,
                      const vstring& description);
nobject* store_object_beside(const nobject& reference, nobject* obj, const vstring& name, bool reportErrors,
                             bool dropUnnamedInProgram, const vstring& remark, bool openWindow,
                             const vstring& description);
