#pragma once
// New pages whose observations are the distinct values of identifier series: the unique
// combinations of identifiers of one page, the union or intersection of identifier values over
// several pages, and the cross of two identifiers. The new page is structured by the new
// identifier series.
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class workbook;
class workfile;

// One observation per distinct combination of the identifiers over the sample of the source
// page (observations with an NA identifier left out), in identifier order. dateSpec (may be
// empty) is a date identifier specification; the last key is then the date identifier.
workfile* create_page_from_ids(workbook& book, workfile& source, const vstring& dateSpec, const vstring& ids,
                               const vstring& sampleText, const vstring& pageName);

// The union (or with intersect the intersection) of the identifier values of several pages; every
// page must hold the named identifiers with the same types.
workfile* create_page_from_common_ids(workbook& book, const std::vector<workfile*>& pages, const vstring& ids,
                                      const vstring& sampleText, const vstring& pageName, bool intersect);

// Every combination of the distinct values of two identifiers (the first varying slowest), of the
// same or two pages; structured by both.
workfile* create_page_from_id_cross(workbook& book, workfile& first, const vstring& firstId, workfile& second,
                                    const vstring& secondId, const vstring& sampleText, const vstring& pageName);

// Every distinct value of an identifier crossed with the periods of a date range (frequency code,
// start and end texts): a dated panel by the identifier and a new DATEID series.
workfile* create_page_from_id_range(workbook& book, workfile& source, const vstring& id, int freqCode,
                                    const vstring& start, const vstring& end, const vstring& sampleText,
                                    const vstring& pageName);
