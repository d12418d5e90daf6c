/*
 * Supplies the page, the name lookup and the parse-and-evaluate helpers that the evaluator tests
 * run on. A statement goes through the fixture's scanner and parser into a tree that the fixture
 * keeps, and evaluation then works on that tree. Errors stay pending in shared state and stop
 * later evaluations until they are cleared.
 */
#include "lang/command/tests/matrix_eval_fixture.h"

#include <algorithm>

TestPage::~TestPage() {
  std::vector<nobject*> owned;
  // The list is emptied before the deletes, so a removal request arriving during them finds an
  // empty list and cannot disturb this loop.
  owned.swap(objects_);
  for (nobject* obj : owned) delete obj;
}

bool TestPage::Contains(const nobject& obj) const {
  return std::find(objects_.begin(), objects_.end(), &obj) != objects_.end();
}

nobject* TestPage::FindObject(const vstring& name) {
  for (nobject* obj : objects_)
    if (obj->GetName() == name) return obj;
  return nullptr;
}

bool TestPage::AddToList(nobject& obj, List) {
  objects_.push_back(&obj);
  return true;
}

bool TestPage::RemoveFromList(nobject& obj, List) {
  objects_.erase(std::remove(objects_.begin(), objects_.end(), &obj), objects_.end());
  return true;
}

NamedObjectInfo EvalNameEnvironment::FindObject(const vstring& name) const {
  NamedObjectInfo info;
  if (nobject* obj = page_.FindObject(name)) {
    info.found = true;
    // A row vector is reported with the type code of a plain vector; only the columnVector flag
    // tells the two apart.
    info.typeCode = obj->TypeCode() == kObjRowVector ? kObjVector : obj->TypeCode();
    info.columnVector = obj->TypeCode() != kObjRowVector;
  }
  return info;
}

object* EvalNameEnvironment::NewVariableValue(int32_t symbolClass) {
  // Number variables start at 0; any other symbol class gets an empty text.
  if (symbolClass == kSymNumberVariable) return new Scalar(0.0);
  return new StringValue(vstring());
}

Node* MatrixEvalTest::Parse(const std::string& text) {
  scanner.SetLine(vstring(text), false);
  scanner.Reset();
  if (parser.Parse(&scanner) != 0) {
    ADD_FAILURE() << "does not parse: " << text;
    return nullptr;
  }
  // The fixture keeps the tree, so the returned pointer stays valid while further statements are
  // parsed.
  trees.push_back(parser.TakeResult());
  return trees.back().get();
}

void MatrixEvalTest::Run(const std::string& text) {
  Node* root = Parse(text);
  if (!root || ErrorCode()) return;
  ObjectRef r = evaluate_node(*root);
  object_ref_release(r);
}

ObjectRef MatrixEvalTest::Eval(const std::string& expression) {
  // The prefix makes a display statement whose child 0 is the expression. Evaluating just that
  // child gives the value without running the display itself.
  Node* root = Parse("= " + expression);
  if (!root || ErrorCode() || !root->Child(0)) return {};
  // The reference is released at teardown, so callers must not release the copy they receive.
  values.push_back(evaluate_node(*root->Child(0)));
  return values.back();
}

double MatrixEvalTest::Number(const std::string& expression) {
  ObjectRef r = Eval(expression);
  // A value that is not a scalar also comes back as NA, so a test expecting NA should check the
  // error code as well.
  if (ErrorCode() || object_ref_type(r) != kObjScalar) return dNA;
  return object_ref_scalar(r);
}

std::string MatrixEvalTest::Text(const std::string& expression) {
  ObjectRef r = Eval(expression);
  if (ErrorCode()) return "<error>";
  return object_ref_text(r).str();
}

Matrix* MatrixEvalTest::AddMatrix(const std::string& name, std::initializer_list<std::initializer_list<double>> rows) {
  const int r = static_cast<int>(rows.size());
  // The first row sets the width, so there must be at least one row and no later row may be
  // longer. The constructor takes columns before rows.
  const int c = static_cast<int>(rows.begin()->size());
  auto* m = new Matrix(c, r);
  int i = 0;
  for (const auto& row : rows) {
    int j = 0;
    for (double v : row) m->At(i, j++) = v;
    ++i;
  }
  return page.Add(name, m);
}
