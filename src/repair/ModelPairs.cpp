// The two channels' clicks judged together: shared sounds, changes on both,
// partners too weak to be found alone.
#include "repair/ModelChannel.h"

namespace vornel::model {

// A sound both channels carry is judged on both, where the other channel's
// model takes its side for music: a click kept on one channel that is not
// sure is dropped from found where the candidates of the other channel over
// it (ModelBothChannels samples apart at most), one of them such music (see
// Candidate::Music), bring the error rebuilding them and it takes away under
// ModelConfirm per sample flagged on either channel. Damage on both channels
// stands out on both; a sound of the music stands out a little on one and
// is music on the other.
void DropShared(ChannelScratch (&channel)[2], std::vector<Glitch> (&found)[2]) {
    bool shared[2] = {false, false};
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<ChannelScratch::Candidate>& other = channel[1 - ch].candidates;
        size_t j = 0;
        for (ChannelScratch::Candidate& c : channel[ch].candidates) {
            if (!c.Kept || !c.Judged || c.Sure) continue;
            while (j < other.size() && other[j].Click.Last + ModelBothChannels < c.Click.First) ++j;
            double taken = c.Taken;
            int32_t damaged = c.Damaged;
            bool music = false;
            for (size_t k = j; k < other.size() && other[k].Click.First <= c.Click.Last + ModelBothChannels;
                 ++k)
                if (other[k].Judged)
                    taken += other[k].Taken, damaged += other[k].Damaged, music = music || other[k].Music;
            c.Shared = music && taken < ModelConfirm * damaged;
            shared[ch] = shared[ch] || c.Shared;
        }
    }
    // The candidates kept are in found in their order, among the clicks of the spans.
    for (int ch = 0; ch < 2; ++ch) {
        if (!shared[ch]) continue;
        const std::vector<ChannelScratch::Candidate>& candidates = channel[ch].candidates;
        std::vector<Glitch>& list = found[ch];
        size_t k = 0, kept = 0;
        for (const Glitch& g : list) {
            while (k < candidates.size() && candidates[k].Click.First < g.First) ++k;
            const ChannelScratch::Candidate* c = k < candidates.size() ? &candidates[k] : nullptr;
            if (!c || !c->Shared || c->Click.First != g.First || c->Click.Last != g.Last) list[kept++] = g;
        }
        list.resize(kept);
    }
}

// A click of one channel judged damage but for the tests of a change of the
// music, or sure but for standing out of the music right around it (a drum
// struck beside it raises the errors there), is kept where the other channel
// holds a click within ModelBothChannels of it that is kept and was not
// dropped as a sound both channels carry (see DropShared): a worn record's
// damage mostly strikes both channels, and music that changes there changes
// on both. That pair was
// judged together already: the other click is sure, or rebuilding both takes
// away ModelConfirm times as much per sample flagged on either channel, so
// the damage is on both channels and both are repaired. It must still be no
// lasting jump of the music's level and no clipped crest. Those kept are
// merged into found in order.
void TakeChanged(ChannelScratch (&channel)[2], int32_t first, std::vector<Glitch> (&found)[2]) {
    for (int ch = 0; ch < 2; ++ch) {
        ChannelScratch &s = channel[ch], &other = channel[1 - ch];
        const auto click = [&](size_t j) -> const ChannelScratch::Candidate& {
            return other.candidates[other.kept[j]];
        };
        std::vector<Glitch>& list = found[ch];
        const size_t own = list.size();
        size_t j = 0;
        for (const uint32_t k : s.changed) {
            const Glitch& g = s.candidates[k].Click;
            while (j < other.kept.size() && click(j).Click.Last + ModelBothChannels < g.First) ++j;
            bool partner = false;
            for (size_t m = j; m < other.kept.size() && click(m).Click.First <= g.Last + ModelBothChannels;
                 ++m)
                partner = partner || !click(m).Shared;
            if (!partner) continue;
            const int32_t f = g.First - first, l = g.Last - first;
            const size_t block = ModelAt(s, f + (l - f) / 2);
            if (!LastingStep(s, ModelOrder, f, l) &&
                !Clipping(s, s.a, s.spreads[block] * s.spreads[block], f, l))
                list.push_back(g);
        }
        MergeByFirst(list, own);
    }
}

namespace {

// Whether the click over f .. l of channel s (indexes into its buffer) is no
// crest cut off at full scale: it holds no sample at full scale, or it is
// damage that drove the wave there (see DrivenToRail).
bool NoCrest(ChannelScratch& s, int32_t f, int32_t l) {
    if (!AtFullScale(s, f, l)) return true;
    const size_t block = ModelAt(s, f + (l - f) / 2);
    return block < s.ends.size() && DrivenToRail(s, block, f, l);
}

} // namespace

// A click of one channel taken for a crest of the music cut off at full
// scale (see CutCrest) is judged as any other, and kept where it passes and
// the other channel has found a click within ModelBothChannels of it that is
// no such crest (see NoCrest): damage that drives one channel out to full
// scale mostly strikes the other too, where it stays clear of full scale or
// drives that channel there as well, off the music's course, while music cut
// off at a crest on both channels is a crest on both. Those kept (in taken)
// are merged into found in order.
void TakeCrests(const DeclickParams& p, ChannelScratch (&channel)[2], int32_t first, const MusicAround& music,
                RepeatScratch& repeat, std::vector<Glitch> (&found)[2], std::vector<Glitch> (&taken)[2]) {
    for (int ch = 0; ch < 2; ++ch) {
        ChannelScratch &s = channel[ch], &other = channel[1 - ch];
        const std::vector<Glitch>& clicks = found[1 - ch];
        taken[ch].clear();
        size_t j = 0;
        for (const uint32_t k : s.crests) {
            ChannelScratch::Candidate& c = s.candidates[k];
            while (j < clicks.size() && clicks[j].Last + ModelBothChannels < c.Click.First) ++j;
            bool partner = false;
            for (size_t m = j;
                 m < clicks.size() && clicks[m].First <= c.Click.Last + ModelBothChannels && !partner; ++m)
                partner = NoCrest(other, clicks[m].First - first, clicks[m].Last - first);
            if (!partner) continue;
            const int32_t f = c.Click.First - first, l = c.Click.Last - first;
            if (Judge(p, s, &other, first, ch, music, repeat, c, ModelAt(s, f + (l - f) / 2), f, l) ==
                Verdict::Kept)
                taken[ch].push_back(c.Click);
        }
    }
    for (int ch = 0; ch < 2; ++ch) MergeIn(found[ch], taken[ch]);
}

namespace {

// Whether channel s holds damage over f .. l (indexes into its buffer), where
// the other channel has a click that it does not: no sample there passed its
// threshold (where one did, its own judgement of that damage stands), yet
// rebuilding f .. l by the model of the block its middle lies in takes away
// more than ModelPartner error variances per sample rebuilt (music rebuilt
// takes away about one). Upward is the sign of its largest error there.
bool PartnerDamaged(ChannelScratch& s, int32_t f, int32_t l, uint8_t& upward) {
    for (int32_t i = f; i <= l; ++i)
        if (s.forward[i] == 2 || s.backward[i] == 2) return false;
    if (ModelAt(s, f + (l - f) / 2) >= s.ends.size()) return false;
    const double taken = Rebuilding(s, s.a, f, l, l - f + 1).PerRebuilt;
    if (!(taken > ModelPartner && std::isfinite(taken))) return false; // unjudged adds nothing
    upward = UpwardOf(s, f, l);
    return true;
}

} // namespace

// A click found on one channel alone is looked for on the other over the
// same extent: a worn record's clicks mostly damage both, the other often
// more weakly, under its threshold. Those found there are added to found.
void AddPartners(ChannelScratch (&channel)[2], int32_t first, std::vector<Glitch> (&found)[2],
                 std::vector<Glitch> (&partners)[2]) {
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<Glitch>& other = found[1 - ch];
        std::vector<Glitch>& added = partners[ch];
        added.clear();
        size_t j = 0;
        for (const Glitch& g : found[ch]) {
            while (j < other.size() && other[j].Last + ModelBothChannels < g.First) ++j;
            if (j < other.size() && other[j].First <= g.Last + ModelBothChannels) continue;
            Glitch partner = g;
            partner.Channel = static_cast<uint8_t>(1 - ch);
            if (PartnerDamaged(channel[1 - ch], g.First - first, g.Last - first, partner.Upward))
                added.push_back(partner);
        }
    }
    for (int ch = 0; ch < 2; ++ch) MergeIn(found[ch], partners[1 - ch]);
}

} // namespace vornel::model
