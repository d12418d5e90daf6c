#pragma once
// For the tests of views that higher layers build: a page with an anchor object from which
// DISPLAY paths are resolved, and a print target that records what reaches it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/objects/tests/test_objects.h"
#include "core/objects/view_object.h"

class RecordingPrintTarget : public PrintTarget {
public:
  void PrintText(const std::vector<std::string>& l) override { lines.insert(lines.end(), l.begin(), l.end()); }
  void PrintPicture(viewObject& view) override { pictures.push_back(&view); }
  std::vector<std::string> lines;
  std::vector<viewObject*> pictures;
};

class DisplayFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    env.page = &page;
    anchor = Place(new TestObject(), "ANCHOR");
  }
  void TearDown() override { ClearError(); }
  // The page takes the object.
  template <class T>
  T* Place(T* obj, const char* name) {
    EXPECT_TRUE(obj->PlaceInPage(&page, vstring(name), true, true));
    return obj;
  }
  // DISPLAY of the path, resolved from the anchor; checked to be a view owned by the display.
  template <class T>
  std::unique_ptr<T> Display(const char* path) {
    std::unique_ptr<object> shown(display_object_path(*anchor, vstring(path)));
    EXPECT_EQ(ErrorCode(), 0);
    auto* view = dynamic_cast<viewObject*>(shown.get());
    EXPECT_TRUE(view && view->OwnedByDisplay() && view->MadeHere());
    if (!dynamic_cast<T*>(shown.get())) return nullptr;
    return std::unique_ptr<T>(dynamic_cast<T*>(shown.release()));
  }
  TestEnvironment env;
  TestPage page;
  TestObject* anchor = nullptr;
};
