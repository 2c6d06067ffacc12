#include "runnable/model.h"

namespace transbas::runnable {
namespace {

const char* typeName(Type t) {
  switch (t) {
    case Type::kInteger:
      return "%";
    case Type::kDouble:
      return "#";
    case Type::kString:
      return "$";
    case Type::kLogical:
      return "?";
    default:
      return "!";
  }
}

const char* stmtName(StmtKind k) {
  switch (k) {
    case StmtKind::kRem:
      return "REM";
    case StmtKind::kLet:
      return "LET";
    case StmtKind::kPrint:
      return "PRINT";
    case StmtKind::kInput:
      return "INPUT";
    case StmtKind::kLineInput:
      return "LINE-INPUT";
    case StmtKind::kGoto:
      return "GOTO";
    case StmtKind::kGosub:
      return "GOSUB";
    case StmtKind::kReturn:
      return "RETURN";
    case StmtKind::kOnGoto:
      return "ON-GOTO";
    case StmtKind::kOnGosub:
      return "ON-GOSUB";
    case StmtKind::kIf:
      return "IF";
    case StmtKind::kFor:
      return "FOR";
    case StmtKind::kNext:
      return "NEXT";
    case StmtKind::kWhile:
      return "WHILE";
    case StmtKind::kWend:
      return "WEND";
    case StmtKind::kData:
      return "DATA";
    case StmtKind::kRead:
      return "READ";
    case StmtKind::kRestore:
      return "RESTORE";
    case StmtKind::kDefFn:
      return "DEF";
    case StmtKind::kDefType:
      return "DEFTYPE";
    case StmtKind::kDim:
      return "DIM";
    case StmtKind::kOptionBase:
      return "OPTION-BASE";
    case StmtKind::kSwap:
      return "SWAP";
    case StmtKind::kErase:
      return "ERASE";
    case StmtKind::kEnd:
      return "END";
    case StmtKind::kStop:
      return "STOP";
    case StmtKind::kCls:
      return "CLS";
    case StmtKind::kRandomize:
      return "RANDOMIZE";
    case StmtKind::kMidAssign:
      return "MID$=";
    case StmtKind::kUnsupported:
      return "UNSUPPORTED";
    case StmtKind::kSyntaxError:
      return "SYNTAX-ERROR";
  }
  return "?";
}

void dumpList(std::string& out, const std::vector<Expr>& exprs) {
  for (const Expr& e : exprs) out += " " + dump(e);
}

}  // namespace

std::string dump(const Expr& e) {
  switch (e.kind) {
    case Expr::Kind::kNumber:
      return e.text + typeName(e.type);
    case Expr::Kind::kString:
      return "\"" + e.text + "\"";
    case Expr::Kind::kVariable:
      return e.text;
    default:
      break;
  }
  std::string out = "(";
  if (e.kind == Expr::Kind::kElement) out += "[] ";
  out += e.text;
  dumpList(out, e.args);
  return out + ")";
}

std::string dump(const std::vector<Stmt>& stmts) {
  std::string out;
  for (const Stmt& s : stmts) {
    if (!out.empty()) out += " : ";
    out += stmtName(s.kind);
    if (!s.text.empty()) out += " '" + s.text + "'";
    if (s.flag) out += " flag";
    dumpList(out, s.targets);
    if (!s.targets.empty() && !s.exprs.empty()) out += " =";
    dumpList(out, s.exprs);
    for (int line : s.lines) out += " " + std::to_string(line);
    for (const PrintItem& item : s.items) {
      out += item.kind == PrintItem::Kind::kSemicolon ? " ;"
             : item.kind == PrintItem::Kind::kComma   ? " ,"
                                                      : " " + dump(item.value);
    }
    for (const std::string& p : s.params) out += " " + p;
    for (const std::string& n : s.names) out += " " + n;
    for (const std::string& d : s.data) out += " <" + d + ">";
    if (!s.thenPart.empty() || s.kind == StmtKind::kIf) out += " THEN {" + dump(s.thenPart) + "}";
    if (!s.elsePart.empty()) out += " ELSE {" + dump(s.elsePart) + "}";
  }
  return out;
}

}  // namespace transbas::runnable
