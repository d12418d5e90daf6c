#pragma once
// The dependency records of one page as a whole: records made for objects that have none yet
// (a formula read from a file, a stored sample, a group), and every record recomputed in
// dependency order.
class nobject;
class workfile;
class dependencySpec;

// The object's record, made when missing (null when its header holds another kind of record):
// series get a formula record, samples a sample record, groups a group record.
dependencySpec* ensure_dependency_record(nobject& obj, workfile* page);
// Brings the page's records up to date: definitions read from files find their sources, stored
// samples and groups get their records (groups read from files resolve their members then),
// groups whose members changed gather their sources again, and placeholders whose names were
// taken hand over to the objects under them.
void bind_page_records(workfile& page);
// Recomputes every record of the page, each after the records it reads.
void recompute_page_records(workfile& page);
