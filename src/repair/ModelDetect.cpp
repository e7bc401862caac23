#include "repair/ModelDetect.h"

#include "repair/ModelChannel.h"

namespace vornel {

using namespace model;

namespace model {

// What the tests of the model make of the candidate c over f .. l (indexes
// into the buffer) of channel ch, judged by the model of block: damage kept,
// damage but for the tests of a change of the music (see TakeChanged), or no
// click.
Verdict Judge(const DeclickParams& p, ChannelScratch& s, const ChannelScratch* other, int32_t first, int ch,
              const MusicAround& music, RepeatScratch& repeat, ChannelScratch::Candidate& c, size_t block,
              int32_t f, int32_t l) {
    // Damage far stronger than what is left is damage even where the
    // music changes, and so is a burst that takes away as much in all
    // as many such clicks: what a note or a drum struck leaves
    // unexplained lies in its first few samples, not in a long run.
    const Strength strength = Rebuilding(s, s.a, f, l, c.Damaged);
    const bool sure = strength.PerDamaged >= ModelSure || strength.Taken >= ModelSureBurst;
    c.Judged = true, c.Sure = sure, c.Taken = strength.Taken;
    c.Music = !sure && MusicChanges(s, strength, f, l);
    const ChannelScratch* pair = c.Joint && block < s.rhos.size() ? other : nullptr;
    // Damage too weak by the block's model, which learnt it, is
    // damage where the music's model without it finds it sure and
    // standing out of the music around it, no test of a change of
    // the music finds one, and no sign of an onset is there even
    // alone: the model without the click sees a note's start as
    // plainly as damage.
    if (!StandsOut(p, s, pair, pair ? s.rhos[block] : 0, f, l) || strength.PerDamaged < ModelConfirm) {
        if (c.Music) return Verdict::Dropped;
        const Strength clean = Refitted(s, block, first, f, l, c.Damaged);
        if (!std::isfinite(clean.PerDamaged) || clean.PerDamaged < ModelSure || OnsetSign(s, f, l) ||
            !StandsOutUnder(p, s, s.clean, f, l)) {
            // Sure damage that a loud sound right beside it hides.
            if (sure && std::isfinite(strength.PerDamaged)) return Verdict::Changed;
            return Verdict::Dropped;
        }
        c.Taken = clean.Taken;
    }
    if (c.Music) return Verdict::Changed;
    if (LastingStep(s, ModelOrder, f, l) || Clipping(s, s.a, s.spreads[block] * s.spreads[block], f, l) ||
        RepeatedInMusic(music, ch, ModelOrder, c.Click.First, c.Click.Last, p.RelAmplitude / 100.0, repeat))
        return Verdict::Dropped;
    return Verdict::Kept;
}

} // namespace model

namespace {

// The clicks of channel ch. A sample beyond the threshold in either direction
// starts one, which takes in every such sample closer than ClickWidth to it;
// the damage is the part of that run where both directions pass the
// threshold (for a step, where only the forward error rises: its forward
// part), carried on over the samples beside it where both pass the lower
// threshold (gaps of up to ModelCarryGap samples between them), then grown
// on each side.
void ChannelClicks(const DeclickParams& p, ChannelScratch& s, const ChannelScratch* other, int32_t first,
                   int32_t n, int ch, const MusicAround& music, RepeatScratch& repeat,
                   std::vector<Glitch>& out) {
    const int32_t grow = std::max(1, p.RepairWidth / 2);
    const auto strong = [&](int32_t i) { return s.forward[i] == 2 || s.backward[i] == 2; };
    const auto both = [&](int32_t i) { return s.forward[i] && s.backward[i]; };
    int32_t done = -1; // the last sample of the click before
    s.candidates.clear();
    s.changed.clear();
    s.kept.clear();
    s.crests.clear();
    for (int32_t i = 0; i < n; ++i) {
        if (!strong(i)) continue;
        int32_t end = i;
        for (int32_t j = i + 1; j < n && j - end <= p.ClickWidth; ++j)
            if (strong(j)) end = j;
        int32_t fs = -1, fe = -1, bs = -1, be = -1;
        for (int32_t j = i; j <= end; ++j) {
            if (s.forward[j] == 2) fe = j, fs = fs < 0 ? j : fs;
            if (s.backward[j] == 2) be = j, bs = bs < 0 ? j : bs;
        }
        int32_t from = std::max(fs, bs), to = std::min(fe, be);
        if (fs < 0 || bs < 0 || from > to) from = fs >= 0 ? fs : bs, to = fs >= 0 ? fe : be;
        for (int32_t gap = 0; from - 1 > done;) {
            if (both(from - 1))
                gap = 0;
            else if (++gap > ModelCarryGap)
                break;
            --from;
        }
        while (from < to && !strong(from) && !both(from)) ++from; // the run's own end stays flagged
        for (int32_t gap = 0; to + 1 < n;) {
            if (both(to + 1))
                gap = 0;
            else if (++gap > ModelCarryGap)
                break;
            ++to;
        }
        while (to > from && !strong(to) && !both(to)) --to;
        bool joint = false;
        for (int32_t j = from; j <= to && !joint; ++j) joint = s.joint[j] != 0;
        Glitch g;
        g.Channel = static_cast<uint8_t>(ch);
        g.Upward = UpwardOf(s, from, to);
        g.First = first + std::max(0, from - grow);
        g.Last = first + std::min(n - 1, to + grow);
        // Damage this close to the click before is one with it (a scratch
        // burst), so that neither is rebuilt from the other's damage.
        if (!s.candidates.empty() && g.First - s.candidates.back().Click.Last <= p.ClickWidth) {
            s.candidates.back().Click.Last = g.Last;
            s.candidates.back().Damaged += to - from + 1;
            s.candidates.back().Joint = s.candidates.back().Joint || joint;
        } else {
            s.candidates.push_back({g, to - from + 1, joint});
        }
        i = done = std::max(end, to);
    }
    // Each judged by the model of the block its middle lies in.
    for (size_t k = 0; k < s.candidates.size(); ++k) {
        ChannelScratch::Candidate& c = s.candidates[k];
        int32_t f = c.Click.First - first, l = c.Click.Last - first;
        const size_t block = ModelAt(s, f + (l - f) / 2);
        if (block < s.ends.size()) {
            const int32_t lo = out.empty() ? 0 : out.back().Last - first + 1;
            const int32_t hi =
                k + 1 < s.candidates.size() ? s.candidates[k + 1].Click.First - first - 1 : n - 1;
            if (l - f + 1 <= ModelRefined) Refine(s, s.a, s.spreads[block] * s.spreads[block], lo, hi, f, l);
            c.Click.First = first + f, c.Click.Last = first + l;
            // A crest cut off at full scale is a click only with one of the
            // other channel's over it (see TakeCrests).
            if (CutCrest(s, s.a, f, l)) {
                s.crests.push_back(static_cast<uint32_t>(k));
                continue;
            }
            const Verdict verdict = Judge(p, s, other, first, ch, music, repeat, c, block, f, l);
            if (verdict == Verdict::Changed) s.changed.push_back(static_cast<uint32_t>(k));
            if (verdict != Verdict::Kept) continue;
            s.kept.push_back(static_cast<uint32_t>(k));
        }
        c.Kept = true;
        out.push_back(c.Click);
    }
    SpanClicks(p, s, first, n, ch, music, repeat, out);
}

} // namespace

struct ModelScratch::Arrays {
    ChannelScratch channel[2];
    std::vector<Glitch> found[2], partners[2], clicks;
    std::vector<int32_t> strong;
    RepeatScratch repeat;
};

ModelScratch::ModelScratch(int32_t samples) : arrays_(std::make_unique<Arrays>()) {
    for (ChannelScratch& c : arrays_->channel) c.Reserve(samples);
    for (auto* v : {&arrays_->found[0], &arrays_->found[1], &arrays_->partners[0], &arrays_->partners[1],
                    &arrays_->clicks})
        v->reserve(samples);
    arrays_->strong.reserve(samples + 1);
    arrays_->repeat.Reserve(ModelOrder);
}

ModelScratch::~ModelScratch() = default;

namespace {

// The storage of a search given none, made on the thread's first such search.
ModelScratch& ThreadScratch() {
    thread_local ModelScratch own;
    return own;
}

} // namespace

void FindModelClicks(const DeclickParams& p, const int16_t* buffer, int32_t first, int32_t last, int32_t from,
                     int32_t to, std::vector<Glitch>& out, ModelScratch* given, const MusicAround* around) {
    const int32_t n = last - first + 1;
    if (n < 2) return;
    ModelScratch::Arrays& arrays = (given ? *given : ThreadScratch()).Get();
    auto& found = arrays.found;
    const MusicAround music = around ? *around : MusicAround{buffer, first, last};
    const bool use[2] = {p.ProcessLeft, p.ProcessRight};
    for (int ch = 0; ch < 2; ++ch)
        if (use[ch]) FlagChannel(p, buffer, n, ch, arrays.channel[ch]);
    if (use[0] && use[1]) JoinChannels(p, arrays.channel, arrays.strong);
    for (int ch = 0; ch < 2; ++ch) {
        found[ch].clear();
        if (use[ch])
            ChannelClicks(p, arrays.channel[ch], use[1 - ch] ? &arrays.channel[1 - ch] : nullptr, first, n,
                          ch, music, arrays.repeat, found[ch]);
    }
    if (use[0] && use[1]) {
        DropShared(arrays.channel, found);
        TakeChanged(arrays.channel, first, found);
        TakeCrests(p, arrays.channel, first, music, arrays.repeat, found, arrays.partners);
        AddPartners(arrays.channel, first, found, arrays.partners);
    }
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<Glitch>& list = found[ch];
        for (size_t k = 0; k < list.size(); ++k) {
            // Clear of the clicks beside it on its channel.
            const int32_t lo = k > 0 ? list[k - 1].Last - first + 1 : 0;
            const int32_t hi = k + 1 < list.size() ? list[k + 1].First - first - 1 : n - 1;
            int32_t f = list[k].First - first, l = list[k].Last - first;
            ReachTails(arrays.channel[ch], std::max(1, p.RepairWidth / 2), lo, hi, f, l);
            list[k].First = first + f, list[k].Last = first + l;
        }
    }
    // A click on one channel close to one on the other is one click on both.
    size_t j = 0;
    for (Glitch& l : found[0]) {
        while (j < found[1].size() && found[1][j].Last + ModelBothChannels < l.First) ++j;
        for (size_t k = j; k < found[1].size() && found[1][k].First <= l.Last + ModelBothChannels; ++k) {
            Glitch& r = found[1][k];
            l.First = r.First = std::min(l.First, r.First);
            l.Last = r.Last = std::max(l.Last, r.Last);
        }
    }
    const size_t start = out.size();
    for (auto& list : found)
        for (Glitch& g : list) {
            g.Position = g.First + (g.Last - g.First) / 2;
            if (g.Position >= from && g.Position <= to) out.push_back(g);
        }
    std::sort(out.begin() + start, out.end(), [](const Glitch& a, const Glitch& b) {
        return a.Position != b.Position ? a.Position < b.Position : a.Channel < b.Channel;
    });
}

int32_t ModelScanBuffer(const DeclickParams& p, int16_t* buffer, int32_t first, int32_t last, int32_t from,
                        int32_t to, GlitchList* store, bool repair, ModelScratch* scratch,
                        RebuildWork* rebuild) {
    ModelScratch& use = scratch ? *scratch : ThreadScratch();
    std::vector<Glitch>& clicks = use.Get().clicks;
    clicks.clear();
    FindModelClicks(p, buffer, first, last, from, to, clicks, &use);
    int32_t count = 0;
    for (const Glitch& g : clicks) {
        if (!store || store->Add(g)) ++count;
        if (repair) RebuildInBuffer(buffer, first, last, g.Channel, g.First, g.Last, CurveOf(p), rebuild);
    }
    return count;
}

} // namespace vornel
