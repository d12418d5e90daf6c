#pragma once
// Symbol records and the hash tables that hold them: one record per distinct name (program
// variable, object name, member, string literal) of an execution handler or a subroutine call.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class object;

// Symbol classes (shared with the token numbers of the keyword tables).
enum SymbolClass : int32_t {
  kSymNumberName = 257,      // a number written as a name
  kSymStringLiteral = 260,
  kSymIdentifier = 261,
  kSymScalarMember = 263,
  kSymMatrixMember = 264,
  kSymFunctionMember = 265,
  kSymNumberVariable = 1400,  // "!" program variable
  kSymCoef = 1401,
  kSymVector = 1402,
  kSymEquation = 1403,
  kSymGraph = 1404,
  kSymGroup = 1405,
  kSymMatrix = 1406,
  kSymModel = 1407,
  kSymUndefined = 1408,       // a name that is not defined yet
  kSymOtherObject = 1409,
  kSymPool = 1410,
  kSymProgram = 1411,
  kSymComputedName = 1412,    // a name built from program variables, resolved at run time
  kSymRowVector = 1413,
  kSymScalar = 1414,
  kSymSeries = 1415,
  kSymSample = 1416,
  kSymTextVariable = 1417,    // "%" program variable
  kSymSym = 1418,
  kSymSystem = 1419,
  kSymTable = 1420,
  kSymText = 1421,
  kSymVar = 1422,
  kSymAlpha = 1423,
  kSymLogl = 1424,
  kSymSspace = 1425,
  kSymSpool = 1426,
  kSymFactor = 1427,
  kSymString = 1428,
  kSymSVector = 1429,
};

// Flag bits of a symbol record.
inline constexpr uint32_t kSymbolHasValue = 8;        // a "!" variable or loop counter has a value
inline constexpr uint32_t kSymbolBoundParameter = 16;  // value is the caller's argument object

// The text that starts the name of every string-literal symbol.
inline constexpr const char* kStringLiteralPrefix = "SLITERAL*";

struct SymbolRecord {
  SymbolRecord() = default;
  SymbolRecord(const SymbolRecord&) = delete;
  SymbolRecord& operator=(const SymbolRecord&) = delete;
  ~SymbolRecord();

  // The variable's own value object ("!": a scalar, "%": a string); owned unless
  // kSymbolBoundParameter is set.
  object* value = nullptr;
  uint32_t flags = 0;
  // The object the symbol refers to and the page that holds it (not owned: one use is held).
  object* boundObject = nullptr;
  const void* boundPage = nullptr;
  std::unique_ptr<SymbolRecord> next;  // next symbol of the same bucket
  int32_t symbolClass = 0;
  int32_t referencedClass = 0;         // for kSymComputedName: the class the name resolves to
  vstring name;

  // Ends the reference to the bound object (its use is dropped).
  void ClearBinding();
  // The literal's text for a string-literal symbol (between the prefix and the final "*").
  vstring LiteralText() const;
};

class SymbolTable {
public:
  // Bucket counts used by the program: a handler of a running program, a typed command, and the
  // parameter and local tables of a subroutine call.
  static constexpr int kProgramBuckets = 257;
  static constexpr int kCommandBuckets = 1;
  static constexpr int kCallBuckets = 33;

  explicit SymbolTable(int buckets);
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;
  ~SymbolTable();

  // name must already be normalised (normalise_symbol_name). The new symbol goes to the head of
  // its bucket, without a value object (the owner of the table gives it one).
  SymbolRecord* Insert(const vstring& name, int32_t symbolClass);
  SymbolRecord* Find(const vstring& name) const;
  int BucketCount() const { return static_cast<int>(buckets_.size()); }
  int BucketOf(const vstring& name) const;
  // Clears every binding into the given page (its workfile is closing).
  void ClearBindingsInto(const void* page);

private:
  std::vector<std::unique_ptr<SymbolRecord>> buckets_;
};

// The System V object-file hash of a name.
uint32_t elf_hash(const char* text);

// The key under which a name is stored: blanks and control characters removed at both ends,
// ASCII letters upper-cased, except that string-literal names keep their case.
vstring normalise_symbol_name(const vstring& name);
