#pragma once
// The options of the workfile, page and sample commands (the readers' commands, WFOPEN, WFSAVE,
// PAGELOAD, PAGESAVE, READ, WRITE, IMPORT, LINK and FETCH, keep theirs beside them).
// PAGESELECT, PAGESELECTID, PAGERENAME, PAGECONTRACT, RANGE, EXPAND, SMPL, WFFILTER, WINCLOSE,
// WFSELECT, WFUSE and WFORDER take none: kNoOptions.
#include "core/options/option_table.h"

// WFCREATE, CREATE, WORKFILE and WF: wf= and page= name the new workfile and its page; "?" asks
// for the structure, which prompt allows in a program. There is no dialog here to ask in, so
// the line must give its frequency either way.
inline constexpr OptionSpec kWorkfileCreateOptionSpecs[] = {
    {.name = "wf", .form = OptionForm::Value},
    {.name = "page", .form = OptionForm::Value},
    {.name = "?"},
    {.name = "prompt"},
};
inline constexpr OptionTable kWorkfileCreateOptions{kWorkfileCreateOptionSpecs};

// PAGECREATE: the creation words of a page, or, with an identifier word, pages of the distinct
// values of identifier series (i, id, byid; idunion, idintersect, idcross) over smpl=.
inline constexpr OptionSpec kPageCreateOptionSpecs[] = {
    {.name = "page", .form = OptionForm::Value},
    {.name = "?"},
    {.name = "prompt"},
    {.name = "i"},
    {.name = "id"},
    {.name = "byid"},
    {.name = "idcross"},
    {.name = "idunion"},
    {.name = "idintersect"},
    {.name = "smpl", .form = OptionForm::Value},
};
inline constexpr OptionTable kPageCreateOptions{kPageCreateOptionSpecs};

// PAGEDELETE(noerr, cmdstr): noerr passes over missing pages; cmdstr records the command.
inline constexpr OptionSpec kPageDeleteOptionSpecs[] = {{.name = "noerr"}, {.name = "cmdstr"}};
inline constexpr OptionTable kPageDeleteOptions{kPageDeleteOptionSpecs};

// WFCLOSE(noerr): no error without an open workfile.
inline constexpr OptionSpec kWorkfileCloseOptionSpecs[] = {{.name = "noerr"}};
inline constexpr OptionTable kWorkfileCloseOptions{kWorkfileCloseOptionSpecs};

// PAGEAPPEND: which objects (allobj, match), over smpl=, with the identifier series obsid= and
// wfid= and the name suffix= of new objects.
inline constexpr OptionSpec kPageAppendOptionSpecs[] = {
    {.name = "allobj"},
    {.name = "match"},
    {.name = "smpl", .form = OptionForm::Value},
    {.name = "obsid", .form = OptionForm::Value},
    {.name = "wfid", .form = OptionForm::Value},
    {.name = "suffix", .form = OptionForm::Value},
};
inline constexpr OptionTable kPageAppendOptions{kPageAppendOptionSpecs};

// PAGECOPY and WFEXTRACT: the destination (wf=, page=), by links (bylink), over smpl= or a
// random draw (rndobs=/ranobs= a count, rndpct=/ranper=/rnpct= a percentage, prob=), without
// estimation and other objects (dataonly) or links (nolink). A random value out of range is
// passed over, so the values are read by the command.
inline constexpr OptionSpec kPageCopyOptionSpecs[] = {
    {.name = "wf", .form = OptionForm::Value},
    {.name = "page", .form = OptionForm::Value},
    {.name = "bylink"},
    {.name = "smpl", .form = OptionForm::Value},
    {.name = "rndobs", .form = OptionForm::Value},
    {.name = "ranobs", .form = OptionForm::Value},
    {.name = "rndpct", .form = OptionForm::Value},
    {.name = "ranper", .form = OptionForm::Value},
    {.name = "rnpct", .form = OptionForm::Value},
    {.name = "prob", .form = OptionForm::Value},
    {.name = "dataonly"},
    {.name = "nolink", .spellings = "nolinks"},
};
inline constexpr OptionTable kPageCopyOptions{kPageCopyOptionSpecs};

// PAGESTACK: the destination (wf=, page=), the identifier's stand-in in series names
// (idreplace= or ?=) and interleave.
inline constexpr OptionSpec kPageStackOptionSpecs[] = {
    {.name = "wf", .form = OptionForm::Value},
    {.name = "page", .form = OptionForm::Value},
    {.name = "idreplace", .spellings = "?", .form = OptionForm::Value},
    {.name = "interleave"},
};
inline constexpr OptionTable kPageStackOptions{kPageStackOptionSpecs};

// PAGEUNSTACK: the destination (wf=, page=), the name pattern namepat= of the new series and
// noconsolidate.
inline constexpr OptionSpec kPageUnstackOptionSpecs[] = {
    {.name = "wf", .form = OptionForm::Value},
    {.name = "page", .form = OptionForm::Value},
    {.name = "namepat", .form = OptionForm::Value},
    {.name = "noconsolidate"},
};
inline constexpr OptionTable kPageUnstackOptions{kPageUnstackOptionSpecs};

// PAGESTRUCT and WFSTRUCTURE: r removes the identifiers, none makes the page undated; a regular
// structure from start=/s=, end=/e= and freq=/f=; identifiers with bal=/balance= (S, M, E),
// reg/regular, create/createid, dropna and dropbad.
inline constexpr OptionSpec kPageStructOptionSpecs[] = {
    {.name = "r"},
    {.name = "none"},
    {.name = "start", .spellings = "s", .form = OptionForm::Value},
    {.name = "end", .spellings = "e", .form = OptionForm::Value},
    {.name = "freq", .spellings = "f", .form = OptionForm::Value},
    {.name = "bal", .spellings = "balance", .form = OptionForm::Value},
    {.name = "reg", .spellings = "regular"},
    {.name = "create", .spellings = "createid"},
    {.name = "dropna"},
    {.name = "dropbad"},
};
inline constexpr OptionTable kPageStructOptions{kPageStructOptionSpecs};

// SORT(d) and PAGESORT(d): descending.
inline constexpr OptionSpec kSortOptionSpecs[] = {{.name = "d"}};
inline constexpr OptionTable kSortOptions{kSortOptionSpecs};
