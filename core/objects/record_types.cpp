/*
 * Translates between the numeric type code of a record and its spelling in keyed files, both ways,
 * over one table. A code is simply the position in the table, so an entry put in the middle would
 * shift the codes of everything after it and no longer match the constants in the header. The
 * array bound rejects a table that is too long, but one that is too short leaves null entries at
 * its end, so the table and kRecordTypeCount have to grow together.
 */
#include "core/objects/record_types.h"

#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;

namespace {
// Keyed spellings of the record types, by code (lower-cased when written).
constexpr const char* kRecordTypeNames[kRecordTypeCount] = {
    "empty", "NobTable", "fileSummary", "vstring", "workfile", "smpl",
    "nobject_list_double", "nobject_list_single", "command", "basematrix", "series_single", "series_double",
    "coefficient", "matrix", "vector", "tri_matrix", "dblArray", "EqEstimates",
    "summary_compat", "Equation", "GrTextObject", "Legend", "Graph3", "MultGraph",
    "GrAttributes3", "ScaleObject", "DateScaleObject", "UserScaleObject", "Shade", "DenseTable4",
    "serieslist", "storedGroup", "scalar", "text", "program", "model",
    "var", "system", "pool4", "unused1", "grp_report_spec", "grp_report_entry",
    "statespace3", "rpn_model", "mle", "group_spec", "Graph4", "GrAttributes4",
    "GrSeries", "statespace4", "JohansenSpec", "ImpRsp", "SVARresults", "mod_solvespec",
    "mod_scenario", "extended", "Graph4b", "DenseTable", "ValMap", "ValMapName",
    "series_fixedpoint", "WFStruct", "WFIrregular", "Array", "pool", "sample5",
    "seriesAlpha", "seriesLink", "GrFill", "GraphBP", "GrBPAttributes", "GrBPData",
    "TextScaleObject", "TsCxEqEstimates", "series_packedAlpha", "Equation5", "ANVector", "FixedEffect",
    "GrAttributes6", "Graph6", "GrLayer", "GrBPLayer", "GrEllipseLayer", "GrXYLineLayer",
    "GrXYAngleLineLayer", "vsample", "ScatplotLayerList", "GlobalRegOpt", "KernelRegOpt", "LocalRegOpt",
    "OrthRegOpt", "ScatCellipseOpt", "DistribLayerList", "TheoryDistOpt", "KernelDistOpt", "HistogramOpt",
    "EmpiricalDistOpt", "QuantileLayerList", "QuantileEmpiricalOpt", "QuantileTheoryOpt", "fstringArray", "summary_stat",
    "Equation6", "ByCreateOpt", "ObsGrpLabel", "VarSelHist", "GrBPAttributes6", "spool",
    "system6", "FactorAnalysis", "FactEstResults", "FactRotateResults", "QuantileSymmetryOpt", "Equation7",
    "StringObj", "vecAlpha", "NsregResults", "BVARSpec", "var8", "Draft",
    "UserObj", "Equation8", "BreaklsResults", "SwitchlsResults", "FixedEffectMatrix", "PanelNsregResults",
    "UserDefOpt", "Equation9", "ThreshLsResults", "ARDLResults", "GrLineLabel", "GrTimeCoord",
    "GrNumCoord", "GrRelativeCoord", "GrVirtualCoord", "GrEllipseObj", "GrRectangleObj", "GrMixedLayerInfoArray",
    "GrMixedLayerInfo", "MIDASResults", "Equation95", "ProtectedModel", "system95", "OptOutcome",
    "Equation10", "NeoSVARresults", "var10", "DirectedGraph", "VARSwitchlsResults", "var11",
    "ColorMapMgr", "ColorMap", "ColorSegment", "RegzResults0", "ColorSpec", "Equation11",
    "bvar11spec", "midasVARspec", "Shapefile", "ShapefileSub", "fcResults", "largeserieslist",
    "RegzModsel0", "Equation12", "pool12", "autoGetsHist", "autoGetsOutliers", "BTVCVARPermanent",
    "spoolFolder", "ForecastManager", "var13", "ForecastSpec", "VECResults", "NNResults",
    "ARDLResults13", "Equation13", "didResults", "___RESULTS_LS", "___RESULTS_ARDL", "ardl_meta_ls",
    "ardl_meta_est", "pmg_meta_est", "qreg_results", "Equation14", "ARDLResults14", "PMGResults",
    "CrossvalResults", "RegzResults", "RegzModsel", "var14", "X___",
};
}  // namespace

const char* record_type_name(int code) {
  // Both ends are checked before the table is indexed, so an unexpected code gives an empty text
  // and not null: 8 gives "command", while -1 and 191 give "".
  if (code < 0 || code >= kRecordTypeCount) return "";
  return kRecordTypeNames[code];
}

int record_type_code(const char* name) {
  // Null and empty names share the result of an unknown one, so a caller cannot tell them apart.
  if (!name || !*name) return 0;
  // A linear search over whole spellings: "POOL" finds 64 and not 38, which is "pool4". The bounds
  // leave out code 0 and the end mark 190, so "empty" and the last entry's spelling come back as
  // 0, like an unknown name.
  for (int code = 1; code < kRecordTypeCount - 1; ++code)
    if (equal_ignoring_case(kRecordTypeNames[code], name)) return code;
  return 0;
}
