#pragma once
// A graph font: its description, its text colour and the device it was made for.
#include <cstdint>

#include "output/graph/render/graph_font_description.h"

class GraphDC;

class GraphFont {
 public:
  GraphFont() = default;
  // Stores the device and description (character set forced to the default), maps the colour
  // through the device and, with a device, creates the font and selects it there.
  void Set(const GraphFontDescription& description, std::uint32_t colour, GraphDC* device);
  void Create();
  void Release();

  bool HasObject() const { return created_; }
  std::uint32_t colour = 0;
  GraphDC* device = nullptr;
  GraphFontDescription logFont;

 private:
  bool created_ = false;
};
