#pragma once
// The two small value objects of a page: the scalar (one number) and the string object (one
// text). Both are named workfile objects; a free value (an intermediate result) has member flag 0.
#include "core/objects/nobject.h"
#include "core/objects/type_words.h"
#include "platform/tabrixcommon/command.h"

class Scalar : public nobject {
public:
  explicit Scalar(double value = 0.0) : nobject(0), value_(value) {}
  ~Scalar() override = default;

  int TypeCode() const override { return kObjScalar; }
  vstring TypeWord() const override { return vstring("SCALAR"); }
  double Value() const { return value_; }
  void SetValue(double value) { value_ = value; }
  bool IsMember() const { return member_ != 0; }
  // Marks a value read from a workfile record.
  void SetMember(bool member) { member_ = member ? 1 : 0; }
  bool RenameIn(ObjectHolder* page, const vstring& name, bool check, bool visible) override;
  nobject* Copy() override { return new Scalar(value_); }

private:
  double value_;
  int member_ = 0;
};

class StringObj : public nobject {
public:
  explicit StringObj(const vstring& text = vstring()) : nobject(0), text_(text) {}
  ~StringObj() override = default;

  int TypeCode() const override { return kObjString; }
  vstring TypeWord() const override { return vstring("STRING"); }
  const command& Text() const { return text_; }
  // A member of a workfile is marked modified by a change; a free value is not.
  void SetText(const vstring& text);
  bool IsMember() const { return member_ != 0; }
  void SetMember(bool member) { member_ = member ? 1 : 0; }
  bool RenameIn(ObjectHolder* page, const vstring& name, bool check, bool visible) override;
  nobject* Copy() override { return new StringObj(text_); }

private:
  command text_;
  int member_ = 0;
};
