#include "formats/reason_texts.h"

#include <cmath>

#include "fit/parameter_cycle.h"
#include "formats/number_text.h"
#include "lab_files/read_description_wording.h"
#include "text/counted.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

bool Finite(const DerivedValue& v) {
  return std::isfinite(v.value) && std::isfinite(v.error);
}

}  // namespace

std::string NoFitText(const FileReport& r) {
  const NoFitReason& why = r.no_fit;
  switch (why.cause) {
    case NoFitCause::kTooFewPairs:
      return "weniger als drei Paare (" + Counted(r.pairs, "Paar", "Paare") +
             "); nötig sind mindestens drei Paare mit verschiedenem x";
    case NoFitCause::kValueNotFinite:
      return "Zeile " + std::to_string(why.line) + " enthält NaN oder einen unendlichen Wert";
    case NoFitCause::kAllXEqual:
      return "alle Paare haben dasselbe x; nötig sind mindestens drei Paare mit verschiedenem x";
    case NoFitCause::kStartValues:
      return "durch das erste, das mittlere und das letzte Paar geht keine Kurve "
             "n = n0 + c / (x - x0) (zwei davon haben dasselbe x, oder sie liegen auf einer "
             "Geraden); nötig sind mindestens drei Paare mit verschiedenem x";
    case NoFitCause::kIterationNotFinite:
      return "Iteration " + std::to_string(why.iteration) +
             " ergab keine endlichen Parameter (ein x liegt auf dem Pol x0, oder die "
             "Normalgleichungen sind singulär)";
    case NoFitCause::kRunaway:
      return std::string("die Formel hat für diese Daten kein Minimum: x0 läuft gegen ") +
             (why.direction < 0.0 ? "−∞" : "+∞") + " — die Messwerte liegen fast auf einer Geraden";
    case NoFitCause::kPoleAtData:
      return std::string(
                 "die Formel hat für diese Daten kein Minimum mit dem Pol außerhalb der "
                 "Daten: die Quadratsumme fällt nur, je näher x0 ") +
             (why.direction < 0.0 ? "von unten an das kleinste x" : "von oben an das größte x") +
             " rückt";
    case NoFitCause::kBadUncertainty:
      return "Zeile " + std::to_string(why.line) + ": die Unsicherheit ist " +
             std::string(UncertaintyProblemText(r.read.first_bad_uncertainty)) + " („" +
             r.read.first_bad_uncertainty_text +
             "“); jede Unsicherheit muss eine Zahl größer als 0 sein";
    case NoFitCause::kSingular:
      return "die Daten bestimmen nicht alle drei Parameter (die Normalgleichungen sind "
             "singulär, etwa weil alle n gleich sind); nötig sind mindestens drei Paare mit "
             "verschiedenem x und verschiedenem n";
  }
  return "";
}

namespace {

std::string PValue(double p) {
  if (p < 1e-6) return "p < 10⁻⁶";
  return "p = " + SignificantDigits(p, 2);
}

}  // namespace

std::string ChiSquareVerdict(const FileReport& r) {
  const double p = r.chi2_p;
  if (std::isnan(p)) return "Ohne Freiheitsgrade sagt χ² nichts über die Unsicherheiten.";
  const std::string ratio = SignificantDigits(std::sqrt(r.chi2_dof), 2);
  if (p < 0.01) {
    return "Die Streuung ist " + ratio + "-mal größer als angegeben (" + PValue(p) + ")";
  }
  if (p > 0.99) {
    return "Die Streuung ist kleiner als angegeben, das " + ratio + "-fache (" + PValue(p) +
           "): die Unsicherheiten sind wohl zu groß angesetzt";
  }
  return "Die Streuung passt zu den angegebenen Unsicherheiten (" + PValue(p) + ")";
}

std::string LeftOutText(const FileReport& r) {
  return Counted(r.read.skipped_lines, "Datenzeile", "Datenzeilen") + " von " +
         std::to_string(r.read.data_lines) +
         " nicht lesbar und übergangen (mehr als 1 %); die Hinweise zum Lesen nennen sie";
}

std::string NoFitKey(const FileReport& r) {
  const NoFitReason& why = r.no_fit;
  switch (why.cause) {
    case NoFitCause::kTooFewPairs:
      return "fewer than three pairs";
    case NoFitCause::kValueNotFinite:
      return "line " + std::to_string(why.line) + " holds NaN or an infinity";
    case NoFitCause::kAllXEqual:
      return "all pairs have the same x";
    case NoFitCause::kStartValues:
      return "no curve through the first, middle and last pair (two have the same x, or they "
             "lie on a straight line)";
    case NoFitCause::kIterationNotFinite:
      return "iteration " + std::to_string(why.iteration) + " gave parameters that are not finite";
    case NoFitCause::kRunaway:
      return std::string("the formula has no minimum for these data: x0 runs off to ") +
             (why.direction < 0.0 ? "-infinity" : "+infinity") +
             " (the values lie almost on a straight line)";
    case NoFitCause::kPoleAtData:
      return std::string(
                 "the formula has no minimum with its pole outside the data: ss only "
                 "falls as x0 closes in on ") +
             (why.direction < 0.0 ? "the smallest x from below" : "the largest x from above");
    case NoFitCause::kBadUncertainty:
      return "line " + std::to_string(why.line) + ": the uncertainty is " +
             std::string(UncertaintyProblemKey(r.read.first_bad_uncertainty)) +
             "; every uncertainty must be a number above 0";
    case NoFitCause::kSingular:
      return "the data do not determine all three parameters (singular normal equations)";
  }
  return "";
}

// A fit that wanders in a cycle longer than two iterations, in the last bits only, is as good
// as converged for most uses; the user is told so, the verdict stays.
std::string CycleText(const FitRun& run) {
  if (run.cycle <= kLongestConvergedCycle) return "";
  return "; zuletzt wiederholen sich die Parameter nach " +
         Counted(run.cycle, "Iteration", "Iterationen") +
         " und ändern sich dabei nur in den letzten Stellen (Rundung)";
}

// The double fit: the profile over x0, then full Gauss–Newton steps from its minimum.
std::string DoubleFitEndText(const FileReport& r) {
  const std::string work =
      "Profil über x0: " + Counted(r.double_fit.profile_evaluations, "Auswertung", "Auswertungen") +
      ", dann " +
      Counted(r.run.iterations, "voller Gauß-Newton-Schritt", "volle Gauß-Newton-Schritte");
  switch (r.run.end) {
    case FitEnd::kConverged:
      return "konvergiert (" + work +
             "; der letzte volle Schritt ist kleiner als 10⁻⁶ jedes mittleren Fehlers)";
    case FitEnd::kNotConverged:
      return "nicht konvergiert (" + work +
             ", --max-iterations); die Werte sind die mit der kleinsten Quadratsumme";
    case FitEnd::kIterationsRun:
      return work + " wie verlangt (--iterations), ohne Konvergenztest";
    case FitEnd::kNoFit:
      break;
  }
  return "keine Anpassung möglich: " + NoFitText(r);
}

std::string FitEndText(const FileReport& r) {
  if (r.precision == Precision::kDouble) return DoubleFitEndText(r);
  const FitRun& run = r.run;
  const std::string iterations = Counted(run.iterations, "Iteration", "Iterationen");
  switch (run.end) {
    case FitEnd::kConverged:
      if (run.cycle == 1)
        return "konvergiert nach " + iterations + " (die Parameter bleiben gleich)";
      return "konvergiert nach " + iterations + " (die Parameter wiederholen sich nach " +
             Counted(run.cycle, "Iteration", "Iterationen") + ")";
    case FitEnd::kNotConverged:
      return "nicht konvergiert nach " + iterations +
             " (--max-iterations); die Werte sind die der letzten Iteration" + CycleText(run);
    case FitEnd::kIterationsRun:
      return Counted(run.iterations, "Iteration", "Iterationen") +
             " wie verlangt (--iterations), ohne Konvergenztest";
    case FitEnd::kNoFit:
      break;
  }
  return "keine Anpassung möglich: " + NoFitText(r);
}

std::string ProblemText(const FileReport& r) {
  std::string text;
  const auto add = [&text](const std::string& sentence) {
    if (!text.empty()) text += "; ";
    text += sentence;
  };
  if (!r.loaded) {
    add("cannot read the file: " + ToUtf8(r.load_reason));
    return text;
  }
  if (!r.has_fit) {
    add("no fit: " + NoFitKey(r));
  } else {
    const HartmannValues& m = r.errors;
    if (r.pairs < 4) {
      add("no error estimate: fewer than four pairs");
    } else if (!std::isfinite(m.n0) || !std::isfinite(m.c) || !std::isfinite(m.x0) ||
               !std::isfinite(r.covariance.m0)) {
      add("mean errors not finite");
    }
    const Covariance& v = r.covariance;
    if (!std::isfinite(v.n0_c) || !std::isfinite(v.n0_x0) || !std::isfinite(v.c_x0)) {
      add("correlations not finite");
    }
    if (!std::isfinite(r.data.residual_rms) || !std::isfinite(r.data.residual_max)) {
      add("residuals not finite");
    }
    if (r.precision == Precision::kFloat) {
      bool at_not_finite = false;
      for (const AtResult& at : r.at)
        at_not_finite = at_not_finite || (at.has_value && !Finite(at.n));
      if (at_not_finite) add("an index at a position is not finite");
      if (r.has_abbe && (!Finite(r.abbe.vd) || !Finite(r.abbe.ve) ||
                         !std::isfinite(r.abbe.d.n.value) || !std::isfinite(r.abbe.e.n.value))) {
        add("an Abbe number is not finite");
      }
    } else {
      // Say which is missing: a value, or only its error (which the lack of an error
      // estimate above already explains).
      const bool estimate = r.pairs >= 4;
      bool at_value = false;
      bool at_error = false;
      for (const AtResult& at : r.at) {
        if (!at.has_value) continue;
        at_value = at_value || !std::isfinite(at.n.value);
        at_error = at_error || !std::isfinite(at.n.error);
      }
      if (at_value) add("an index at a position is not finite");
      if (at_error && estimate) add("the error of an index at a position is not finite");
      if (r.has_abbe) {
        const AbbeResult& a = r.abbe;
        if (!std::isfinite(a.vd.value) || !std::isfinite(a.ve.value) ||
            !std::isfinite(a.d.n.value) || !std::isfinite(a.e.n.value)) {
          add("an Abbe number is not finite");
        } else if (estimate && (!std::isfinite(a.vd.error) || !std::isfinite(a.ve.error))) {
          add("the error of an Abbe number is not finite");
        }
      }
    }
  }
  if (r.unit.unit == XUnit::kUnknown) {
    add("unit of x unknown: Fraunhofer lines and Abbe numbers need --unit nm or --unit um");
  }
  return text;
}

}  // namespace hartmann
