#pragma once
// A named series of a test page, listed on it.
#include <memory>

#include "data/workfile/series/series.h"
#include "data/workfile/page.h"

inline series* add_page_series(workfile& page, const char* name) {
  auto s = std::make_unique<series>(page);
  s->SetName(name, false);
  series* raw = s.get();
  page.AddObject(std::move(s));
  return raw;
}
