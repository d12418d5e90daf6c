#include "output/graph/render/graph_font.h"

#include "output/graph/render/graph_dc.h"

void GraphFont::Set(const GraphFontDescription& description, std::uint32_t c, GraphDC* dev) {
  device = dev;
  logFont = description;
  if (logFont.faceName.size() > 31) logFont.faceName.resize(31);
  logFont.charSet = kDefaultCharSet;
  colour = device ? device->MapColor(c) : c;
  if (device) {
    Create();
    device->SelectFont(this);
  }
}

// Canvas fonts are plain values, so making one needs no lock; the flag records that the font
// now belongs to its device.
void GraphFont::Create() {
  if (device) created_ = true;
}

void GraphFont::Release() { created_ = false; }
