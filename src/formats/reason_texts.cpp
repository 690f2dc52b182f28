#include "formats/reason_texts.h"

#include <cmath>

#include "fit/parameter_cycle.h"
#include "formats/number_text.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

std::string Count(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool Finite(const DerivedValue& v) {
  return std::isfinite(v.value) && std::isfinite(v.error);
}

}  // namespace

std::string NoFitText(const FileReport& r) {
  const NoFitReason& why = r.no_fit;
  switch (why.cause) {
    case NoFitCause::kTooFewPairs:
      return "weniger als drei Paare (" + Count(r.pairs, "Paar", "Paare") +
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
  }
  return "";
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
  }
  return "";
}

// A fit that wanders in a cycle longer than two iterations, in the last bits only, is as good
// as converged for most uses; the user is told so, the verdict stays.
std::string CycleText(const FitRun& run) {
  if (run.cycle <= kLongestConvergedCycle) return "";
  return "; zuletzt wiederholen sich die Parameter nach " +
         Count(run.cycle, "Iteration", "Iterationen") +
         " und ändern sich dabei nur in den letzten Stellen (Rundung)";
}

std::string FitEndText(const FileReport& r) {
  const FitRun& run = r.run;
  const std::string iterations = Count(run.iterations, "Iteration", "Iterationen");
  switch (run.end) {
    case FitEnd::kConverged:
      if (run.cycle == 1)
        return "konvergiert nach " + iterations + " (die Parameter bleiben gleich)";
      return "konvergiert nach " + iterations + " (die Parameter wiederholen sich nach " +
             Count(run.cycle, "Iteration", "Iterationen") + ")";
    case FitEnd::kNotConverged:
      return "nicht konvergiert nach " + iterations +
             " (--max-iterations); die Werte sind die der letzten Iteration" + CycleText(run);
    case FitEnd::kIterationsRun:
      return Count(run.iterations, "Iteration", "Iterationen") +
             " wie verlangt (--iterations), ohne Konvergenztest";
    case FitEnd::kNoFit:
      break;
  }
  return "keine Anpassung möglich: " + NoFitText(r);
}

std::string WarningText(const FileReport& r, ReportWarning warning) {
  switch (warning) {
    case ReportWarning::kNotConverged:
      return "nicht konvergiert: die Parameter haben sich nach " +
             Count(r.run.iterations, "Iteration", "Iterationen") +
             " noch nicht gesetzt; mehr mit --max-iterations";
    case ReportWarning::kFewerThanFourPairs:
      return "weniger als vier Paare: keine Freiheitsgrade, also keine Fehlerabschätzung";
    case ReportWarning::kErrorsNotFinite:
      return "die mittleren Fehler sind nicht bestimmbar (unendlich oder NaN)";
    case ReportWarning::kPoleInsideData:
      return "der Pol x0 = " + SignificantDigits(r.run.parameters.x0, 7) +
             " liegt im Bereich der Daten (x von " + SignificantDigits(r.data.x_min, 7) + " bis " +
             SignificantDigits(r.data.x_max, 7) +
             "): zwischen den Punkten ist die Kurve unbrauchbar";
  }
  return "";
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
    const MeanErrors& m = r.run.mean_errors;
    if (r.pairs < 4) {
      add("no error estimate: fewer than four pairs");
    } else if (!std::isfinite(m.m_n0) || !std::isfinite(m.m_c) || !std::isfinite(m.m_x0) ||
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
    bool at_not_finite = false;
    for (const AtResult& at : r.at)
      at_not_finite = at_not_finite || (at.has_value && !Finite(at.n));
    if (at_not_finite) add("an index at a position is not finite");
    if (r.has_abbe && (!Finite(r.abbe.vd) || !Finite(r.abbe.ve) ||
                       !std::isfinite(r.abbe.d.n.value) || !std::isfinite(r.abbe.e.n.value))) {
      add("an Abbe number is not finite");
    }
  }
  if (r.unit.unit == XUnit::kUnknown) {
    add("unit of x unknown: Fraunhofer lines and Abbe numbers need --unit nm or --unit um");
  }
  return text;
}

}  // namespace hartmann
