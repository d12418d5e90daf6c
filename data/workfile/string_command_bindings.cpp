/*
 * Gives the object layer's string commands write access to coefficient vectors. A name is looked
 * up on the current page, a vector is made and added if there is none, the type code is checked,
 * and an adapter over the vector is handed out. The hooks object owns that adapter and replaces it
 * on the next successful request, so a returned pointer is good only until then.
 */
#include "data/workfile/string_command_bindings.h"

#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/string_commands.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/page.h"

namespace {

constexpr int kNewCoefficientCount = 751;

class CoefficientTarget final : public NumericVectorTarget {
public:
  explicit CoefficientTarget(coefficient& vector) : vector_(vector) {}
  int Length() const override { return vector_.Length(); }
  void SetElement(int index, double value) override { vector_.Payload()[index] = value; }
  bool CopyFrom(object& source, int mode) override { return false; }
  void MarkChanged() override { vector_.MarkModified(); }

private:
  coefficient& vector_;
};

class WorkfileStringCommandHooks final : public StringCommandHooks {
public:
  NumericVectorTarget* CoefficientVector(const vstring& name) override {
    workfile* page = current_workfile();
    if (!page) {
      SetError(kErrNoWorkfile);
      return nullptr;
    }
    nobject* found = page->FindObject(name, 0, false);
    if (!found) {
      auto made = std::make_unique<coefficient>(kNewCoefficientCount);
      if (!made->SetName(name, true)) return nullptr;
      // Taken before the move below, which leaves made empty.
      found = made.get();
      if (!page->AddObject(std::move(made))) return nullptr;
    }
    if (found->TypeCode() != kObjCoef) {
      SetErrorText(kErrWrongKind, name, vstring());
      return nullptr;
    }
    // The type code check above is what justifies this static_cast; keep that order.
    target_ = std::make_unique<CoefficientTarget>(*static_cast<coefficient*>(found));
    return target_.get();
  }

private:
  std::unique_ptr<CoefficientTarget> target_;
};

}  // namespace

void register_string_command_bindings() {
  // Static, because the hooks are registered by address and must outlive this call.
  static WorkfileStringCommandHooks hooks;
  set_string_command_hooks(&hooks);
}
