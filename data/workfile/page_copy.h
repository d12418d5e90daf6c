#pragma once
// Copying a page, or the observations of a sample of it (optionally a random subsample) and a
// choice of its objects, into a new undated page that then takes the source's identifier
// structure again: a dated or panel page yields a dated or panel page.
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class workbook;
class workfile;

enum PageCopyRandomMode : int {
  kCopyNoRandom = 0,
  kCopyRandomCount = 1,       // a fixed number of observations
  kCopyRandomPercent = 2,     // a fixed percentage of the sample
  kCopyRandomProbability = 3, // each observation kept with a probability (percent)
};

struct PageCopySpec {
  int randomMode = kCopyNoRandom;
  bool listedOnly = false;
  bool seriesAndMaps = true;     // numeric and alpha series, value maps (and groups with allOthers)
  bool links = true;
  bool estimationObjects = true; // equations, models, systems, VARs, pools, state spaces, likelihoods
  bool allOthers = true;
  vstring sample = "@all";
  vstring randomValue;
  vstring listed;
  vstring pageName;
  // Numeric and alpha series become links that draw their values from the source page by
  // matching identifier series (the destination must be the source's workbook); random
  // subsampling is ignored and only series, alpha series, links and value maps are taken.
  bool byLink = false;
};

// The page made in the workbook (it becomes current there), or null with the error pending: 867
// for a bad page name, 1096 for a bad random subsample, 1095 for a sample without observations.
workfile* page_copy(workfile& source, const PageCopySpec& spec, workbook& destination);

// Selection sampling: k of the included observations, in observation order.
void draw_fixed_subsample(std::vector<int>& observations, int k);
