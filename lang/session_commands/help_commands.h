#pragma once
// The command map and HELP. One builder walks the object kinds (their views, procedures and data
// members), the command words and the functions, and hands each section and entry to a sink; the
// command map is the sink that HELP searches. In the terminal HELP prints where the page is.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "core/objects/object.h"

class ExecutionHandler;
struct CommandParts;

// The sink of the builder.
class CommandCtrl {
public:
  virtual ~CommandCtrl() = default;
  virtual bool IsEmpty() const = 0;
  virtual void BeginSection(const std::string& name, const std::string& page) = 0;
  virtual void AddEntry(const std::string& name, const std::string& page) = 0;
  virtual void EndSection() = 0;
  virtual std::map<std::string, std::string> GetMap() const = 0;

  // Fills the sink from the object kinds, the command words and the functions; nothing when the
  // sink is not empty. folder holds "datamembers.txt"; localHelp selects the anchors of local
  // help files. A missing member file leaves error 9 pending (the sections after the kinds are
  // still added).
  void FillCommands(const std::string& filter, const std::string& folder, bool localHelp);
  void AddKeywordSection(const std::string& section, const std::string& page, const std::string& prefix,
                         const KeywordTable& table, const std::string& filter, bool firstLetterPages);
};

// The program's name-to-page map: keys upper case, the first page of a key stays.
class CmdMap : public CommandCtrl {
public:
  bool IsEmpty() const override { return map_.empty(); }
  void BeginSection(const std::string& name, const std::string& page) override;
  void AddEntry(const std::string& name, const std::string& page) override;
  void EndSection() override {}
  std::map<std::string, std::string> GetMap() const override { return map_; }
  // The page of a key; empty when there is none.
  std::string Lookup(const std::string& key) const;

private:
  std::map<std::string, std::string> map_;
  std::string section_;
};

// Appends " name" (lower case) for each listed entry matching the wildcard filter, with "#12"
// after graph views when markGraphs is set.
void append_keyword_names(std::string& words, const KeywordTable& table, const std::string& filter, bool markGraphs);
// The member anchors of one kind from the file; false with error 9 when it cannot be read.
bool read_member_anchors(const std::string& path, const std::string& kind,
                         std::unordered_map<std::string, std::string>& anchors);
// The address of a help page: inside the compiled help file, or on the help site.
std::string help_page_address(const std::string& page, bool localHelp);

void help_command(ExecutionHandler& handler, const CommandParts& parts);

void register_help_commands();
