#pragma once
// Members that the filters write besides tables: a text object holding lines (read through the
// line reader, as the real text object installs it), and a small line graph.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/nobject.h"
#include "core/objects/type_words.h"
#include "data/workfile/sample/calendar_base.h"
#include "output/graph/core/graph.h"
#include "output/filters/text_object_lines.h"
#include "output/graph_commands/graph_axis_objects.h"

class LinesText : public nobject {
public:
  explicit LinesText(std::vector<std::string> lines, const std::string& name = "TXT") : lines_(std::move(lines)) {
    SetName(vstring(name), false);
    set_text_object_line_reader([](nobject& obj, std::vector<std::string>& out) {
      auto* text = dynamic_cast<LinesText*>(&obj);
      if (!text) return false;
      out = text->lines_;
      return true;
    });
  }
  int TypeCode() const override { return kObjText; }
  nobject* Copy() override { return new LinesText(lines_, GetName().str()); }

private:
  std::vector<std::string> lines_;
};

// A line graph of one annual series over 20 years; the sample outlives the graph.
class SmallGraphs {
public:
  SmallGraphs() {
    install_graph_axes();
    FreqSpec spec;
    tabrix::cal::CalDate first, last;
    tabrix::cal::date_from_ymd(first, 1990, 1, 1, tabrix::cal::kNoWindow);
    tabrix::cal::date_from_ymd(last, 2009, 12, 31, tabrix::cal::kNoWindow);
    freq_spec_for_code(spec, 10, DatePair(first.day, 0));
    sample_ = std::make_unique<vsample>(spec, DatePair(first.day, 0), DatePair(last.day, 0));
  }
  std::unique_ptr<Graph> Line(const std::string& name = "GR") {
    GraphData data;
    std::vector<double> y(sample_->Obs());
    for (size_t t = 0; t < y.size(); ++t) y[t] = 10 + t + 3 * std::sin(t / 2.0);
    data.columns = {y};
    data.names = {"Y"};
    data.sample = sample_.get();
    auto graph = std::make_unique<Graph>(0x10, nullptr, nullptr);
    graph->AddDataLayers(data);
    graph->InitElementDefaults(false, true);
    graph->SetName(vstring(name), false);
    return graph;
  }

private:
  std::unique_ptr<vsample> sample_;
};
