#pragma once
// SpoolViewObject: a named object holding an ordered tree of output objects (tables, graphs,
// texts, other spools and folders) with one layout record per member. A folder is an entry of
// its root spool's list whose children follow it in that list.
//
// Ownership: AddMember takes a std::unique_ptr by reference. When the spool keeps the object the
// pointer is emptied; when it refuses, or adds a copy instead (tables that are not sheets), the
// object stays with the caller. Nothing the caller still owns is ever deleted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/nobject.h"
#include "core/objects/view_object.h"
#include "core/objects/object_transfer.h"

inline constexpr int kTypeSpool = 18;
inline constexpr int kTypeSpoolFolder = 226;
inline constexpr int kSpoolMemberLimit = 65000;
inline constexpr int kRecordSpool = 107;
inline constexpr int kRecordSpoolFolder = 168;

namespace spoolflag {
inline constexpr uint32_t kTree = 0x2;
inline constexpr uint32_t kBorders = 0x4;
inline constexpr uint32_t kNoMouseResize = 0x8;
inline constexpr uint32_t kTableTitles = 0x10;
inline constexpr uint32_t kTitles = 0x20;
inline constexpr uint32_t kMargins = 0x100;
inline constexpr uint32_t kDisplayNames = 0x200;
inline constexpr uint32_t kFixed = 0x400;
inline constexpr uint32_t kComments = 0x800;
inline constexpr uint32_t kTreeDisplayNames = 0x1000;
inline constexpr uint32_t kEditable = 0x2000;
inline constexpr uint32_t kDefault = 0x2116;
}  // namespace spoolflag

// Scale modes of members.
inline constexpr int kScaleVariableLimit = 1;
inline constexpr int kScaleVariable = 2;
inline constexpr int kScaleFixed = 3;

class SpoolViewObject;

// The font of member names, comments and titles: Arial, 8 points.
FontRecord default_name_font();

// The layout record of one member.
struct WinInfo {
  int layoutState = 0;
  int open = 1;
  int treeState = 1;
  double x = -1.0, y = -1.0;
  double limitScale = 1.0;
  double variableScale = 1.0;
  double fixedScale = 1.0;
  int selected = 0;
  double cachedHeight = 0, cachedWidth = 0;
  double nativeHeight = -1.0, nativeWidth = -1.0;
  int horzIndent = 0, vertIndent = 0;
  int headerHeight = -1;
  SpoolViewObject* owner = nullptr;
};

class SpoolViewObject : public viewObject {
public:
  SpoolViewObject();
  explicit SpoolViewObject(const std::string& name);
  // A copy of the settings and of every member (members copied with their copy operation).
  SpoolViewObject(const SpoolViewObject& other);
  ~SpoolViewObject() override;
  SpoolViewObject& operator=(const SpoolViewObject&) = delete;

  int TypeCode() const override { return kTypeSpool; }
  int RecordType() const override { return kRecordSpool; }
  nobject* Copy() override { return new SpoolViewObject(*this); }
  virtual bool IsFolder() const { return false; }
  // ---- viewObject (spool_view_object.cpp) ----
  nobject* FreezeView() override { return Copy(); }
  // Prints the members one after another.
  void Print(PrintTarget* target) override;
  // The workfile record (binary form).
  void Write(workIOFile& file, ObjEntry& entry) override;

  // ---- tree navigation ----
  SpoolViewObject* Parent() const { return parent_; }
  SpoolViewObject* RootSpool();
  bool IsAncestorOf(const SpoolViewObject* other) const;
  bool IsFixed() const;
  int IndexInParent() const;

  // ---- members ----
  virtual int Count() const { return static_cast<int>(members_.size()); }
  virtual nobject* GetMember(int index) const;
  virtual WinInfo* MemberRecord(int index) const;
  // Adds at position (-1 appends). True when added; on refusal an error is pending and the
  // object stays with the caller.
  virtual bool AddMember(std::unique_ptr<nobject>& object, int position = -1, double width = -1.0,
                         bool makeUnique = true, const WinInfo* templ = nullptr);
  // Removes the member: destroyed with destroy set, else handed back. Null for a bad index.
  virtual std::unique_ptr<nobject> RemoveMemberAt(int index, bool destroy);
  std::unique_ptr<nobject> RemoveMemberObject(const nobject* member, bool destroy);
  virtual int IndexOfMember(const nobject* member) const;
  nobject* FindMember(const std::string& name) const;
  // The replacement takes the old member's place and record; the old one is destroyed or
  // handed back.
  std::unique_ptr<nobject> ReplaceMember(const nobject* old, std::unique_ptr<nobject> replacement, bool destroyOld);
  bool MoveMember(int sourceIndex, SpoolViewObject& source, int position, SpoolViewObject& destination);
  void SetMemberOpen(int index, bool open);
  // Backslash n and backslash r end comment lines; two backslashes give one.
  void SetMemberComment(int index, const std::string& text);
  void SetMemberDisplayName(int index, const std::string& text);
  bool RenameMember(int index, const std::string& name, bool check);
  std::string MakeUniqueName(const std::string& base, int start) const;
  int NextNameSuffix(const std::string& base, int number) const;
  virtual bool IsNameFree(const std::string& name, int skip) const;
  // A copy of a member, error 1541 when there is none.
  std::unique_ptr<nobject> CopyMemberOut(int index) const;
  // A new folder in a root spool; null with error 2976 in a nested spool.
  class SpoolFolder* AddFolder(int position);

  // ---- the command language (spool_procs.cpp) ----
  const ClassDescriptor& ClassInfo() const override;
  const OptionTable& MethodOptions(int code) const override;
  object* HandleCommand(int& code, const CommandOptions& options, const vstring& text) override;
  const KeywordTable* ClassMemberTable() const override;
  MemberResult& GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) override;

  // ---- settings ----
  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  void AddFlags(uint32_t flags) { flags_ |= flags; }
  int CurrentMember() const { return current_; }
  void SetCurrentMember(int index) { current_ = index; }
  int TreeWidth() const { return treeWidth_; }
  void SetTreeWidth(int w) { treeWidth_ = w < 10 ? 10 : w; }
  int VertSpacing() const { return vertSpacing_; }
  void SetVertSpacing(int s) { vertSpacing_ = s; }
  int TopMargin() const { return topMargin_; }
  int LeftMargin() const { return leftMargin_; }
  void SetMargins(int top, int left) { topMargin_ = top; leftMargin_ = left; }
  int ScaleMode(int type) const;
  void SetScaleMode(int type, int mode);
  double WidthLimit(int type) const;
  double GraphWidthLimit() const { return graphLimit_; }
  double TableWidthLimit() const { return tableLimit_; }
  void SetWidthLimits(double graph, double table) { graphLimit_ = graph; tableLimit_ = table; }
  double GraphFixedWidth() const { return graphFixedWidth_; }
  void SetGraphFixedWidth(double w) { graphFixedWidth_ = w; }
  int LastUntitled() const { return lastUntitled_; }
  void SetLastUntitled(int n) { lastUntitled_ = n; }
  const std::vector<std::string>& Titles() const { return titles_; }
  void SetTitleLines(std::vector<std::string> lines) { titles_ = std::move(lines); }
  WinInfo& OwnRecord() { return *ownRecord_; }
  int MaxTreeWidth() const { return maxTreeWidth_; }
  void SetMaxTreeWidth(int w) { maxTreeWidth_ = w; }
  // The zoom is the variable scale of the spool's own record.
  double Zoom() const { return ownRecord_->variableScale; }
  const FontRecord& NameFont() const { return nameFont_; }
  void SetNameFont(const FontRecord& font) { nameFont_ = font; }

protected:
  friend class SpoolFolder;
  friend class SpoolRecordIO;
  void SetParent(SpoolViewObject* parent) { parent_ = parent; }
  // The range of list entries that form the level of index (outside folders, or one folder).
  int FolderOf(int index) const;
  void CopySettingsFrom(const SpoolViewObject& other);

  std::vector<std::unique_ptr<nobject>> members_;
  std::vector<std::unique_ptr<WinInfo>> records_;
  uint32_t flags_ = spoolflag::kDefault;
  int topMargin_ = 2, leftMargin_ = 2, vertSpacing_ = 2;
  int current_ = -1;
  int treeWidth_ = -1, maxTreeWidth_ = -1;
  bool moving_ = false;
  double graphLimit_ = 80, graphFixedWidth_ = 61, tableLimit_ = 80;
  int graphScaleMode_ = kScaleFixed, tableScaleMode_ = kScaleVariable;
  SpoolViewObject* parent_ = nullptr;
  WinInfo* ownRecord_ = nullptr;            // the parent's record for a child spool
  std::unique_ptr<WinInfo> ownedRecord_;    // the record of a root spool
  int lastUntitled_ = 0;
  std::vector<std::string> titles_;
  FontRecord nameFont_ = default_name_font();
};

class SpoolFolder final : public SpoolViewObject {
public:
  explicit SpoolFolder(SpoolViewObject* parent);
  SpoolFolder(const SpoolFolder& other);
  int TypeCode() const override { return kTypeSpoolFolder; }
  int RecordType() const override { return kRecordSpoolFolder; }
  void Write(workIOFile& file, ObjEntry& entry) override;
  nobject* Copy() override { return new SpoolFolder(*this); }
  bool IsFolder() const override { return true; }

  int Count() const override { return childCount_; }
  nobject* GetMember(int index) const override;
  WinInfo* MemberRecord(int index) const override;
  bool AddMember(std::unique_ptr<nobject>& object, int position = -1, double width = -1.0,
                 bool makeUnique = true, const WinInfo* templ = nullptr) override;
  std::unique_ptr<nobject> RemoveMemberAt(int index, bool destroy) override;
  int IndexOfMember(const nobject* member) const override;
  bool IsNameFree(const std::string& name, int skip) const override;
  int ChildCount() const { return childCount_; }
  void SetChildCount(int n) { childCount_ = n; }

private:
  friend class SpoolViewObject;

// The font of member names, comments and titles: Arial, 8 points.
FontRecord default_name_font();
  int ParentIndex(int index) const { return IndexInParent() + 1 + index; }
  int childCount_ = 0;
};
