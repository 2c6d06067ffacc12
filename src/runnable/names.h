// The names of a program: every BASIC variable, array and user function with its type and
// its Fortran name, collected once before anything is written.
//
// The name scheme: a BASIC name is letters, digits and dots. Its Fortran name keeps the
// letters and digits and writes each dot as "__", so a name made from BASIC never holds a
// single '_' between two letters or digits. Every name the translation makes up does hold one
// (A_S for A$ beside a single A, I_to, sub_500, rt_start), so the two can never meet.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runnable/model.h"

namespace transbas::runnable {

struct Variable {
  std::string fortran;
  Type type = Type::kSingle;
};

struct Array {
  std::string fortran;
  Type type = Type::kSingle;
  std::size_t rank = 0;     // subscripts of its first use
  bool dimmed = false;      // a DIM names it
  bool erased = false;      // an ERASE names it
  int firstLineIndex = -1;  // the line of its first use
};

// An array no DIM or ERASE names is made at the start: no run can tell that from making it at
// its first use. The others are made when a DIM of them runs or an element is first used, so
// that ERASE of one not made yet is refused as the interpreter refuses it.
inline bool madeAtStart(const Array& a) {
  return !a.dimmed && !a.erased;
}

// One DEF FN, written as a Fortran function of its own.
struct Function {
  std::string fortran;
  Type type = Type::kSingle;
  const DefFn* def = nullptr;  // the definition, read only
  int lineIndex = 0;           // index of the DEF's line in Program::lines
  std::vector<Variable> params;
  int number = 1;  // which DEF of its name, in the order of the text
};

// The DEFs of a name that a call has to choose among at run time: the one whose line ran
// last, none before any has run ("Undefined user function"). A name defined once whose DEF
// surely runs before every call needs none.
struct Choice {
  Function call;      // what a call names: the DEFs' arguments, then the calling line
  std::string state;  // an integer: the number of the DEF that ran last, 0 for none
};

class Names {
 public:
  // Collects the names of `program`; `programName` is the Fortran program's own name, which
  // no variable may take.
  Names(const Program& program, std::string_view programName);
  // Not copied: it points into its own tables.
  Names(const Names&) = delete;
  Names& operator=(const Names&) = delete;
  Names(Names&&) = default;
  Names& operator=(Names&&) = default;

  // The type of a BASIC name ("A$", "I", "FNX") by its suffix or the DEF type of its letter.
  Type typeOf(const std::string& name) const;
  // The BASIC identity of a name: its base and its type's suffix ("A!" for A under the
  // default type, "N$").
  std::string keyOf(const std::string& name) const;

  const Variable& scalar(const std::string& name) const;
  // The array of `name` (as written in an element or DIM); null when the program never uses
  // it with a subscript (ERASE of a name that is nothing else).
  const Array* array(const std::string& name) const;
  // The slot of a string variable that a FIELD names ("N$"), by which the run-time ties it to
  // a part of a record; none for every other variable.
  std::optional<int> fieldSlot(const std::string& name) const;
  // What a call of the user function FN... ("FNA$") names: its choice when it has one, else
  // its (last) DEF; null when no DEF defines it.
  const Function* function(const std::string& name) const;
  // Every DEF of the name, in the order of the text.
  std::vector<const Function*> definitions(const std::string& name) const;
  // Every DEF of the program, by name and then in the order of the text.
  std::vector<const Function*> allDefinitions() const;
  // Makes calls of the name choose their DEF at run time; false, and nothing made, when its
  // DEFs differ in their arguments (the last DEF is then the function for the whole program).
  bool choose(const std::string& name);
  // The choice of the name, null when calls name the DEF itself.
  const Choice* choice(const std::string& name) const;
  const std::map<std::string, Choice>& choices() const { return choices_; }

  int optionBase() const { return base_; }
  // Whether RUN or CLEAR clears every variable and array.
  bool clearsVariables() const { return clears_; }
  const std::map<std::string, Variable>& scalars() const { return scalars_; }
  const std::map<std::string, Array>& arrays() const { return arrays_; }

  // A Fortran name made up by the translation from `wanted` (which holds a '_'), kept apart
  // from every other name given so far; the same `wanted` twice gives two names.
  std::string makeUp(const std::string& wanted);

 private:
  void collect(const Block& stmts, int lineIndex);
  void collectExpr(const Expr& e, int lineIndex);
  void addScalar(const std::string& name);
  void addArray(const std::string& name, std::size_t rank, int lineIndex);
  std::string fortranOf(const std::string& base, Type type);
  std::string unique(std::string name);

  std::string programName_;
  std::array<Type, 26> letterTypes_{};
  int base_ = 0;
  bool clears_ = false;
  std::map<std::string, Variable> scalars_;  // in the order of their keys, for declarations
  std::unordered_map<std::string, Variable> scalarLookup_;  // the same, for quick looks
  // A variable by its name as written ("A", "A!"), for the looks of every use.
  std::unordered_map<std::string, std::string> keyByWritten_;  // while collecting
  std::unordered_map<std::string, const Variable*> byWritten_;
  std::map<std::string, Array> arrays_;
  std::map<std::string, std::vector<Function>> functions_;  // every DEF of each name
  std::map<std::string, Choice> choices_;
  std::map<std::string, int> fieldSlots_;
  std::set<std::string> taken_;   // Fortran names given, upper case
  std::set<std::string> hidden_;  // while in a DEF FN body: its parameters' keys
};

// The Fortran spelling of a BASIC base name (no suffix): dots as "__".
std::string fortranSpelling(std::string_view basicBase);

}  // namespace transbas::runnable
