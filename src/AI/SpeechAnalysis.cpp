/*
 * Turns timed caption words into phrases, sections, filler indices and lists of cuts, helped in
 * the silence scans by loudness, activity times and screen motion. Text comparisons go through
 * normalized, so case and punctuation do not matter. phrases supplies the openings that retakes
 * compares, while gaps supplies the stretches that QuietScan probes for both silences and
 * busySilences. Nothing is kept between calls except two constant word sets. Cut lists may
 * overlap, so merge sorts and folds them; keptWords takes cuts in any order.
 */
#include "AI/SpeechAnalysis.h"

#include "Timeline/FormatClock.h"

#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>

namespace vantrel::SpeechAnalysis {

namespace {

// Counts every byte except UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts once and
// the length limit in retakes is independent of the script's byte width.
size_t codePoints(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Looks behind one closing quote or bracket, so `done."` ends a sentence but `done.")` does not.
// The size check keeps a lone quote from reading before the start of the string.
bool closesSentence(const std::string& text) {
    if (text.empty()) return false;
    char last = text.back();
    if ((last == '"' || last == '\'' || last == ')' || last == ']') && text.size() >= 2) last = text[text.size() - 2];
    return last == '.' || last == '!' || last == '?';
}

// Everything the silence scans share: the quiet threshold from the loudness
// track, the activity times in order and the screen motion.
class QuietScan {
public:
    QuietScan(const std::optional<AudioLevels>& levels, const std::vector<double>& activity,
              const std::optional<ScreenMotion>& motion)
        : levels_(levels), activity_(activity), motion_(motion) {
        auto [floor, speech] = levels ? levels->floorAndSpeech() : std::pair<float, float>{-60.0f, -20.0f};
        // Three tenths of the way up from floor to speech: -60 and -20 give -48.
        threshold_ = floor + 0.3f * (speech - floor);
        // active searches by bisection and needs sorted times; sorting the member copy leaves the
        // caller's list as it was.
        std::sort(activity_.begin(), activity_.end());
    }

    // Without a loudness track every moment counts as quiet, leaving the word gaps to decide
    // alone.
    bool quiet(double t) const { return !levels_ || levels_->level(t) <= threshold_; }

    // The user clicked near t, or the screen moves in t's second.
    bool active(double t) const {
        // This is the earliest activity not before t - 0.3; if it lies past t + 0.3, so do all
        // later ones, and one comparison settles the window.
        auto it = std::lower_bound(activity_.begin(), activity_.end(), t - 0.3);
        if (it != activity_.end() && *it <= t + 0.3) return true;
        if (!motion_) return false;
        const double second = std::floor(t);
        // Seconds outside the motion track count as still, which also keeps the index below in
        // bounds.
        if (second < 0 || second >= double(motion_->perSecond.size())) return false;
        return motion_->perSecond[size_t(second)] > 1.2f;
    }

    // Runs of at least `minLength` seconds inside each long-enough word gap
    // in which `wanted(t)` holds, probed every 0.1 s.
    template <class Wanted>
    std::vector<std::pair<double, double>> runs(const std::vector<CaptionWord>& words, double duration,
                                                double minLength, Wanted wanted) const {
        std::vector<std::pair<double, double>> out;
        for (auto [a, b] : gaps(words, duration)) {
            // A gap shorter than minLength cannot hold a long enough run. Gaps are scanned
            // separately, so a run never reaches across a word.
            if (!(a < b) || b - a < minLength) continue;
            bool open = false;
            double u = 0, t = a;
            // A run closes at the first probe that fails: in a gap from 2.0, if the probe near 2.7
            // is the first to fail, the run is 2.0 to about 2.7.
            for (; t < b; t += 0.1) {
                if (wanted(t)) {
                    if (!open) open = true, u = t;
                } else if (open) {
                    open = false;
                    if (t - u >= minLength) out.emplace_back(u, t);
                }
            }
            // A run still open here ends at b itself and not at the last probe, so silences can
            // recognise one that touches the end of the recording.
            if (open && b - u >= minLength) out.emplace_back(u, b);
        }
        return out;
    }

private:
    // Levels and motion are held by reference, so a scan must not outlive the arguments it was
    // built from; both users keep it as a local.
    const std::optional<AudioLevels>& levels_;
    std::vector<double> activity_;
    const std::optional<ScreenMotion>& motion_;
    float threshold_;
};

}  // namespace

const std::unordered_set<std::string>& fillers() {
    static const std::unordered_set<std::string> set{"um", "umm", "uh",  "uhh", "uhm", "er", "erm",
                                                     "ah", "ahh", "hmm", "mm",  "mhm", "eh", "huh"};
    return set;
}

const std::unordered_set<std::string>& softFillers() {
    static const std::unordered_set<std::string> set{"like", "y'know", "basically", "literally", "actually"};
    return set;
}

// Works on whole code points, so letters outside the basic plane are not tested as surrogate
// halves. "Um," becomes "um" and "42" becomes empty, which callers must treat as no word.
std::string normalized(const std::string& text) {
    const auto ucs4 = QString::fromStdString(text).toUcs4();
    QString out;
    for (char32_t c : ucs4) {
        const char32_t lower = QChar::toLower(c);
        if (QChar::isLetter(lower) || lower == U'\'') out.append(QString::fromUcs4(&lower, 1));
    }
    return out.toStdString();
}

std::vector<int> fillerIndices(const std::vector<CaptionWord>& words) {
    std::vector<int> out;
    const int n = int(words.size());
    for (int i = 0; i < n; ++i) {
        const std::string w = normalized(words[i].text);
        if (w.empty()) continue;
        if (fillers().count(w)) {
            out.push_back(i);
        } else if (softFillers().count(w)) {
            // The recording's edges count as pauses. Elsewhere both sides need more than 0.25 s:
            // "like" with 0.3 s before it and 0.1 s after it is not reported.
            const double before = i == 0 ? 1.0 : words[i].start - words[i - 1].end;
            const bool last = i + 1 == n;
            if (before > 0.25 && (last || words[i + 1].start - words[i].end > 0.25)) out.push_back(i);
        }
    }
    return out;
}

// The phrases cover each word exactly once, in order: every phrase begins right after the previous
// one, and the last word closes whatever is still open.
std::vector<Phrase> phrases(const std::vector<CaptionWord>& words) {
    std::vector<Phrase> out;
    const int n = int(words.size());
    int from = 0;
    for (int i = 0; i < n; ++i) {
        const std::string& text = words[i].text;
        const bool closes = i + 1 == n || words[i + 1].start - words[i].end >= 0.45 ||
                            (!text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?'));
        if (!closes) continue;
        out.push_back({from, i, words[from].start, words[i].end});
        from = i + 1;
    }
    return out;
}

std::vector<CutRange> retakes(const std::vector<CaptionWord>& words) {
    std::vector<std::string> norm;
    norm.reserve(words.size());
    // norm runs parallel to words, so phrase indices can be used on it directly.
    for (const auto& w : words) norm.push_back(normalized(w.text));

    // A phrase's opening: its first four words that carry meaning.
    const auto list = phrases(words);
    // Skipping fillers lets "um so today we" match "so today we"; a short phrase yields fewer than
    // four words.
    auto opening = [&](const Phrase& p) {
        std::vector<std::string> out;
        for (int k = p.from; k <= p.to && out.size() < 4; ++k)
            if (!norm[k].empty() && !fillers().count(norm[k])) out.push_back(norm[k]);
        return out;
    };

    std::vector<CutRange> cuts;
    const size_t count = list.size();
    for (size_t i = 0; i < count;) {
        const auto first = opening(list[i]);
        // A match needs three common words, so a shorter opening can never have one, and the last
        // phrase has nothing after it.
        if (first.size() < 3 || i + 1 == count) {
            ++i;
            continue;
        }
        // Zero can stand for "not found" because j starts at i + 1 and is never zero.
        size_t again = 0;
        for (size_t j = i + 1; j < count && list[j].start - list[i].start < 25; ++j) {
            const auto other = opening(list[j]);
            size_t common = 0;
            while (common < first.size() && common < other.size() && first[common] == other[common]) ++common;
            // The nearest later phrase wins. "so today we look" and "so today we start" share
            // three leading words and count as a retake.
            if (common >= 3) {
                again = j;
                break;
            }
        }
        if (!again) {
            ++i;
            continue;
        }
        std::string said;
        for (const auto& w : first) said += (said.empty() ? "" : " ") + w;
        const Phrase& p = list[i];
        const Phrase& q = list[again];
        // The cut removes everything from the first attempt up to the repetition, phrases in
        // between included: starts at 10 and 14 give 9.95 to 13.92.
        cuts.push_back(CutRange::make(std::max(0.0, p.start - 0.05), std::max(p.start, q.start - 0.08),
                                      CutRange::Reason::retake,
                                      "Said again at " + formatClock(q.start) + ": \u201C" + said + "\u2026\u201D"));
        // The phrase said again may itself be retaken.
        i = again;
    }

    for (size_t j = 1; j < words.size(); ++j) {
        const std::string& w = norm[j];
        // Without the empty check, two neighbouring numbers such as "10" and "20" would both
        // normalise to nothing and look repeated.
        if (w.empty() || w != norm[j - 1] || codePoints(w) > 6) continue;
        // The earlier word goes and the later stays; "the the the" yields two cuts and keeps the
        // last.
        if (words[j].start - words[j - 1].end < 0.5)
            cuts.push_back(
                CutRange::make(words[j - 1].start - 0.02, words[j].start - 0.02, CutRange::Reason::repeated));
    }
    return cuts;
}

std::vector<SpeechSection> sections(const std::vector<CaptionWord>& words, double minSeconds, double maxSeconds) {
    std::vector<SpeechSection> out;
    const int n = int(words.size());
    int s = 0;
    for (int i = 0; i < n; ++i) {
        // Measured with word i included, so maxSeconds is a trigger and not a ceiling: the word
        // that reaches it still joins the section.
        const double length = words[i].end - words[s].start;
        const bool last = i + 1 == n;
        const bool pause = last || words[i + 1].start - words[i].end >= 0.35;
        // Once minSeconds is reached, a sentence end or a pause of 0.35 s closes the section;
        // before that neither does, unless the words run out.
        if (!(length >= maxSeconds || last || (length >= minSeconds && (closesSentence(words[i].text) || pause))))
            continue;
        std::string text;
        for (int k = s; k <= i; ++k) text += (k == s ? "" : " ") + words[k].text;
        out.push_back({int(out.size()), s, i, words[s].start, words[i].end, std::move(text), EmphasisLabel::normal});
        s = i + 1;
    }
    // A short tail joins the section before it, even if that then exceeds maxSeconds. Indices stay
    // consecutive because only the last entry disappears; a single short section is left alone.
    if (out.size() >= 2 && out.back().end - out.back().start < minSeconds) {
        SpeechSection later = std::move(out.back());
        out.pop_back();
        SpeechSection& earlier = out.back();
        earlier.toWord = later.toWord;
        earlier.end = later.end;
        earlier.text += " " + later.text;
    }
    return out;
}

std::vector<EmphasisLabel> validate(std::vector<EmphasisLabel> labels) {
    if (labels.empty()) return labels;
    labels[0] = EmphasisLabel::normal;
    // Works left to right in place, so a changed label counts in later checks: four normals become
    // normal, normal, emphasis, normal.
    for (size_t i = 0; i + 2 < labels.size(); ++i) {
        if (labels[i] == labels[i + 1] && labels[i + 1] == labels[i + 2])
            labels[i + 2] = labels[i] == EmphasisLabel::emphasis ? EmphasisLabel::normal : EmphasisLabel::emphasis;
    }
    return labels;
}

std::vector<std::pair<double, double>> gaps(const std::vector<CaptionWord>& words, double duration) {
    std::vector<std::pair<double, double>> out;
    double r = 0;
    for (const auto& w : words) {
        if (r < w.start) out.emplace_back(r, w.start);
        // r is the furthest end so far, so an overlapped word opens no false gap: words 1–2,
        // 1.5–1.8 and 3–4 with duration 5 give 0–1, 2–3 and 4–5.
        r = std::max(r, w.end);
    }
    if (duration > r) out.emplace_back(r, duration);
    return out;
}

std::vector<CutRange> silences(const std::vector<CaptionWord>& words, const std::optional<AudioLevels>& levels,
                               double duration, const std::vector<double>& activity,
                               const std::optional<ScreenMotion>& motion, double minGap, double keep, bool keepActive) {
    const QuietScan scan(levels, activity, motion);
    std::vector<CutRange> out;
    // With keepActive an active moment splits a quiet stretch, and each part must then reach
    // minGap by itself.
    const auto runs =
        scan.runs(words, duration, minGap, [&](double t) { return scan.quiet(t) && !(keepActive && scan.active(t)); });
    for (auto [s, e] : runs) {
        // A run at the very start or end of the recording keeps no silence there.
        const double from = s <= 0.001 ? s : s + keep / 2;
        // With keep 0.3, an inner run from 2.0 to 3.0 is cut from 2.15 to 2.85. The check below
        // also drops runs that keep leaves empty or reversed.
        const double to = e >= duration - 0.001 ? e : e - keep / 2;
        if (to - from > 0.05) out.push_back(CutRange::make(from, to, CutRange::Reason::silence));
    }
    return out;
}

std::vector<TimeRange> busySilences(const std::vector<CaptionWord>& words, const std::optional<AudioLevels>& levels,
                                    double duration, const std::vector<double>& activity,
                                    const std::optional<ScreenMotion>& motion, double minSeconds) {
    // Zero or less yields no ranges at all, before any scan is set up.
    if (minSeconds <= 0) return {};
    const QuietScan scan(levels, activity, motion);
    std::vector<TimeRange> out;
    for (auto [s, e] :
         scan.runs(words, duration, minSeconds, [&](double t) { return scan.quiet(t) && scan.active(t); }))
        out.push_back({s + 0.25, e - 0.25});
    return out;
}

std::vector<CutRange> wordCuts(const std::vector<CaptionWord>& words, std::vector<int> indices, CutRange::Reason reason,
                               double pad) {
    // Sorting puts neighbouring indices side by side, and removing duplicates matters because a
    // repeated index would break a run in two.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::vector<CutRange> out;
    const int n = int(words.size());
    for (size_t k = 0; k < indices.size();) {
        size_t r = k;
        while (r + 1 < indices.size() && indices[r + 1] == indices[r] + 1) ++r;
        const int f = indices[k], l = indices[r];
        k = r + 1;
        // A run that reaches outside the word list is dropped whole, before its indices are used.
        if (f < 0 || l >= n) continue;
        const double prevEnd = f == 0 ? 0.0 : words[f - 1].end;
        // Nothing follows the last word, so a gap of 0.3 s is assumed after it.
        const double nextStart = l == n - 1 ? words[l].end + 0.3 : words[l + 1].start;
        // The neighbour's margin wins over the reach: for a word starting at 2.0 with pad 0.1, a
        // previous end of 1.5 gives 1.9, but 1.95 gives 2.05, inside the word itself.
        const double start = std::max(prevEnd + pad, words[f].start - pad);
        const double end = std::min(words[l].end + pad, nextStart - pad);
        if (end - start > 0.05) out.push_back(CutRange::make(start, end, reason));
    }
    return out;
}

std::vector<CutRange> merge(std::vector<CutRange> cuts, double gap) {
    // Stable, so among equal starts the cut given first supplies the reason that survives folding.
    std::stable_sort(cuts.begin(), cuts.end(), [](const CutRange& a, const CutRange& b) { return a.start < b.start; });
    const double g = gap * 0.25;
    std::vector<CutRange> out;
    for (auto& c : cuts) {
        // Dropped before folding, so a tiny cut can neither extend a neighbour nor bridge two.
        if (c.end - c.start <= 0.04) continue;
        if (!out.empty() && c.start <= out.back().end + g) {
            CutRange& kept = out.back();
            // The maximum matters when a later cut lies wholly inside the kept one, which must not
            // shrink.
            kept.end = std::max(kept.end, c.end);
            if (kept.note.empty()) kept.note = c.note;
        } else {
            out.push_back(std::move(c));
        }
    }
    return out;
}

std::vector<CaptionWord> keptWords(const std::vector<CaptionWord>& words, const std::vector<CutRange>& cuts) {
    std::vector<CaptionWord> out;
    for (const auto& w : words) {
        // Half-open test: a word from 2.0 to 2.4 has midpoint 2.2, so a cut starting at 2.2
        // removes it and one ending there does not.
        const double mid = (w.start + w.end) / 2;
        const bool cut =
            std::any_of(cuts.begin(), cuts.end(), [&](const CutRange& c) { return c.start <= mid && mid < c.end; });
        if (!cut) out.push_back(w);
    }
    return out;
}

}  // namespace vantrel::SpeechAnalysis
