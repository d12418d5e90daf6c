/*
 * Computes the value of expression text directly while reading it, without building a tree. Each
 * precedence level is one method that calls the next tighter one, from comparison through sum,
 * product, unary and power down to primary, which returns to comparison for brackets and
 * arguments. All of them share the read position i, which only moves forward, so a method must
 * consume exactly the text it has evaluated. Errors are thrown and end the evaluation.
 */
#include "libs/tabrixcas/interface/tests/numeric_eval.h"

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace tabrix::cas::testing {

namespace {

class Evaluator {
 public:
  // Both arguments are kept by reference and must outlive the evaluator.
  Evaluator(const std::string& t, const std::map<std::string, double>& v) : s(t), vars(v) {}

  double run() {
    double r = comparison();
    skip();
    // Text left over means that the grammar stopped early, as after the first comparison in a<b<e.
    if (i != s.size()) throw std::runtime_error("trailing text in " + s);
    return r;
  }

 private:
  void skip() {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  }
  // Advances only on a match, apart from leading blanks, so callers can try one operator after
  // another. Near the end of the text, compare sees a shorter piece and simply reports a mismatch.
  bool eat(const char* op) {
    skip();
    size_t n = std::char_traits<char>::length(op);
    if (s.compare(i, n, op) == 0) {
      i += n;
      return true;
    }
    return false;
  }
  double comparison() {
    double a = sum();
    // The two-character operators come first; otherwise > would match the start of >= and leave
    // the equals sign unread. The result is 1 or 0.
    if (eat(">=")) return a >= sum();
    if (eat("<=")) return a <= sum();
    if (eat(">")) return a > sum();
    if (eat("<")) return a < sum();
    return a;
  }
  double sum() {
    double a = product();
    // Looping instead of recursing groups from the left: a-b-e is (a-b)-e.
    for (;;) {
      if (eat("+")) a += product();
      else if (eat("-")) a -= product();
      else return a;
    }
  }
  double product() {
    double a = unary();
    for (;;) {
      if (eat("*")) a *= unary();
      else if (eat("/")) a /= unary();
      else return a;
    }
  }
  double unary() {
    // The sign is applied after the power, so -x^2 is -(x^2).
    if (eat("-")) return -unary();
    if (eat("+")) return unary();
    return power();
  }
  double power() {
    double a = primary();
    // Powers also group from the left: 2^3^2 is 8^2 = 64, not 2^9 = 512.
    while (eat("^")) {
      double e = eat("-") ? -primary() : primary();
      a = std::pow(a, e);
    }
    return a;
  }
  double primary() {
    skip();
    if (eat("(")) {
      double v = comparison();
      if (!eat(")")) throw std::runtime_error("missing ) in " + s);
      return v;
    }
    if (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) {
      size_t used = 0;
      // stod reports how many characters it used, so a number in exponent form such as 1.5e-3 is
      // consumed whole.
      double v = std::stod(s.substr(i), &used);
      i += used;
      return v;
    }
    size_t start = i;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '@' || s[i] == '_'))
      ++i;
    std::string name = s.substr(start, i - start);
    if (name.empty()) throw std::runtime_error("unexpected text in " + s);
    // A name followed by a bracket is taken as a function, so a lag such as y(-1) is not looked up
    // in vars and ends as an unknown function.
    if (eat("(")) {
      std::vector<double> args;
      if (!eat(")")) {
        do args.push_back(comparison());
        while (eat(","));
        if (!eat(")")) throw std::runtime_error("missing ) after arguments in " + s);
      }
      return call(name, args);
    }
    auto it = vars.find(name);
    if (it == vars.end()) throw std::runtime_error("unknown name " + name + " in " + s);
    return it->second;
  }
  double call(const std::string& f, const std::vector<double>& a) {
    // The argument count is checked only when a matching branch asks for the value.
    auto one = [&]() {
      if (a.size() != 1) throw std::runtime_error("arity of " + f);
      return a[0];
    };
    if (f == "log") return std::log(one());
    if (f == "exp") return std::exp(one());
    if (f == "@sqrt") return std::sqrt(one());
    if (f == "@sin") return std::sin(one());
    if (f == "@cos") return std::cos(one());
    if (f == "@tan") return std::tan(one());
    if (f == "@asin") return std::asin(one());
    if (f == "@acos") return std::acos(one());
    if (f == "@atan") return std::atan(one());
    if (f == "@sinh") return std::sinh(one());
    if (f == "@cosh") return std::cosh(one());
    if (f == "@tanh") return std::tanh(one());
    if (f == "@abs") return std::fabs(one());
    if (f == "@log10") return std::log10(one());
    if (f == "@dnorm") return std::exp(-0.5 * one() * one()) / std::sqrt(2 * M_PI);
    // Through erfc the normal distribution function keeps its precision far in the lower tail; at
    // 0 it gives 0.5 * 1 = 0.5.
    if (f == "@cnorm") return 0.5 * std::erfc(-one() / std::sqrt(2.0));
    // The gamma function is shifted by one: the factorial of 3 is gamma(4) = 6.
    if (f == "@fact") return std::tgamma(one() + 1);
    // All three arguments have been evaluated by now, so an error in the branch not chosen still
    // throws.
    if (f == "@recode" && a.size() == 3) return a[0] != 0 ? a[1] : a[2];
    throw std::runtime_error("unknown function " + f);
  }

  const std::string& s;
  const std::map<std::string, double>& vars;
  size_t i = 0;
};

}  // namespace

double eval_text(const std::string& text, const std::map<std::string, double>& vars) {
  return Evaluator(text, vars).run();
}

}  // namespace tabrix::cas::testing
