/*
 * Holds the German theory text as a constant table and hands it out by reference, so callers share
 * one copy that lasts as long as the program.
 */
#include "info/info_text.h"

namespace bio {
namespace {

// Each entry becomes one row of the list, so a longer wording has to be wrapped again by hand
// across its neighbours. The entry count must equal kInfoLineCount: one too many does not compile,
// one too few leaves an empty last row. The 21.252 days in the text are 23 * 28 * 33, the first
// day on which all three cycles start together again.
constexpr std::array<std::string_view, kInfoLineCount> kInfoLines = {
    "                           *** THEORIE ZUM BIORHYTHMUS ***",
    "Die folgenden Zeilen richten sich an alle, die das Wort Biorhythmus zwar schon",
    "einmal gehört haben, aber nicht genau wissen, was es damit auf sich hat; deshalb",
    "vorweg etwas fachlicher Hintergrund. Die Biorhythmik geht von der Annahme aus,",
    "dass sich die geistige, körperliche und emotionale Stabilität und Verfassung eines",
    "Menschen an Schwingungen ablesen lässt, die in der Zeit zyklisch, also in stets",
    "gleichen Abständen, wiederkehren. Jeder der drei Zyklen hat eine andere Perioden-",
    "dauer: Er steigt bis zu einem Maximum an, sinkt danach bis zum Minimum ab und",
    "steigt dann wieder bis zu einem neutralen Wert, mit dem ein neuer Zyklus beginnt.",
    "Dem Maximum gibt man den Wert 1, dem Tiefpunkt den Wert -1 und dem neutralen",
    "Punkt den Wert 0. Die Zyklen verlaufen also wie eine Sinuskurve, deren Ausgangs-",
    "punkt der Tag der Geburt ist. Der körperliche Rhythmus dauert 23 Tage, der emotio-",
    "nale 28 Tage und der geistige 33 Tage, wie es die drei Kurven im Diagramm veran-",
    "schaulichen. Der Ausgangspunkt, an dem alle drei Kurven bei 0 liegen und anstei-",
    "gen, kehrt erst nach 21.252 Tagen wieder, also nach etwas mehr als 58 Jahren.",
};

}  // namespace

const std::array<std::string_view, kInfoLineCount>& InfoLines() {
  return kInfoLines;
}

}  // namespace bio
