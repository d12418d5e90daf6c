#pragma once
// The graph side of the graph commands: graph views of series and groups and graph procedures on
// graph objects. Kept apart from the command handlers so that the graph model and the
// object-command helpers never meet in one file.
#include <memory>
#include <string>
#include <vector>

class nobject;
class sample;

// The graph view of a data object for a view code (70-99), or null with the error set; over the
// given sample of the object's page, or its current sample.
std::unique_ptr<nobject> make_graph_view(nobject& obj, int code, const std::string& options, const std::string& text,
                                         const sample* over = nullptr);

// Links a graph made by command to its data ("word(options) source text"), with updating off, so
// that SETUPDATE and UPDATE can rebuild it later.
void link_graph_to_data(nobject& graph, const std::string& viewWord, const std::string& options,
                        const std::string& source, const std::string& text);

// One multiple graph of the listed graphs (a multiple graph gives its sub-graphs), or null with
// the error set; 73 when an item is not a graph.
std::unique_ptr<nobject> merge_graph_objects(const std::vector<nobject*>& graphs);

// The axis service and the view and procedure hook of data and graph objects.
void register_graph_view_hooks();
