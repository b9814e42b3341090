#include "runtime/navigation/AvoidanceSampler.h"

#include <DetourCommon.h>
#include <emmintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ls {

namespace {

// Detour's own constant, so the pattern's angles come out the same.
constexpr float kPi = 3.14159265f;
constexpr int kMaxPattern = DT_MAX_PATTERN_DIVS * DT_MAX_PATTERN_RINGS + 1;

// a ? b : c, lane by lane.
inline __m128 Select(__m128 mask, __m128 b, __m128 c) { return _mm_or_ps(_mm_and_ps(mask, b), _mm_andnot_ps(mask, c)); }

}  // namespace

dtObstacleAvoidanceParams AvoidanceSampler::Settings(int quality) {
    // Tuned for crowds in 2-unit gaps (the medium setting, quality 1): few velocity samples (5
    // directions, 2 rings, one refinement: cheap with thousands of agents), a short time horizon
    // so agents facing each other in a gap give way instead of freezing, and a strong side bias so
    // oncoming agents keep to one side. The other settings only sample fewer or more velocities.
    struct Samples {
        unsigned char divs, rings, depth;
    };
    static constexpr Samples kSamples[kQualities] = {{5, 1, 1}, {5, 2, 1}, {7, 2, 2}, {7, 3, 3}};
    const Samples& k = kSamples[quality < 0 ? 0 : quality >= kQualities ? kQualities - 1 : quality];
    dtObstacleAvoidanceParams p{};
    p.velBias = 0.4f;
    p.weightDesVel = 2.0f;
    p.weightCurVel = 0.75f;
    p.weightSide = 1.5f;
    p.weightToi = 2.0f;
    p.horizTime = 1.5f;
    p.gridSize = 33;
    p.adaptiveDivs = k.divs;
    p.adaptiveRings = k.rings;
    p.adaptiveDepth = k.depth;
    return p;
}

void AvoidanceSampler::AddCircle(const float* pos, float radius, const float* vel, const float* dvel) {
    if (circles_ >= kMaxCircles) return;
    Circle& c = circle_[circles_++];
    dtVcopy(c.p, pos);
    dtVcopy(c.vel, vel);
    dtVcopy(c.dvel, dvel);
    c.radius = radius;
}

void AvoidanceSampler::AddSegment(const float* p, const float* q) {
    if (segments_ >= kMaxSegments) return;
    Segment& s = segment_[segments_++];
    dtVcopy(s.p, p);
    dtVcopy(s.q, q);
}

void AvoidanceSampler::Score(const float* cx, const float* cz, float* out) const {
    const Prepared& pr = prep_;
    const __m128 ux = _mm_loadu_ps(cx), uz = _mm_loadu_ps(cz);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f), two = _mm_set1_ps(2.0f);
    __m128 tmin = _mm_set1_ps(pr.horizTime);
    __m128 side = zero;
    // Relative velocity against each agent: twice the candidate, less one's own and theirs.
    const __m128 ax = _mm_sub_ps(_mm_mul_ps(ux, two), _mm_set1_ps(pr.velOwnX));
    const __m128 az = _mm_sub_ps(_mm_mul_ps(uz, two), _mm_set1_ps(pr.velOwnZ));
    const __m128 eps = _mm_set1_ps(0.0001f);
    const __m128 signBit = _mm_set1_ps(-0.0f);
    for (int i = 0; i < circles_; ++i) {
        const __m128 vx = _mm_sub_ps(ax, _mm_set1_ps(pr.velX[i]));
        const __m128 vz = _mm_sub_ps(az, _mm_set1_ps(pr.velZ[i]));
        // Which side to pass on.
        const __m128 toward = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(pr.dpX[i]), vx), _mm_mul_ps(_mm_set1_ps(pr.dpZ[i]), vz)), half), half);
        const __m128 across = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(pr.npX[i]), vx), _mm_mul_ps(_mm_set1_ps(pr.npZ[i]), vz)), two);
        side = _mm_add_ps(side, _mm_max_ps(zero, _mm_min_ps(one, _mm_min_ps(toward, across))));
        // When the two circles would meet.
        const __m128 a = _mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vz, vz));
        const __m128 b = _mm_add_ps(_mm_mul_ps(vx, _mm_set1_ps(pr.sX[i])), _mm_mul_ps(vz, _mm_set1_ps(pr.sZ[i])));
        const __m128 d = _mm_sub_ps(_mm_mul_ps(b, b), _mm_mul_ps(a, _mm_set1_ps(pr.c[i])));
        const __m128 hit = _mm_and_ps(_mm_cmpnlt_ps(a, eps), _mm_cmpnlt_ps(d, zero));
        const __m128 inv = _mm_div_ps(one, a);
        const __m128 rd = _mm_sqrt_ps(d);  // lanes with d < 0 are not hits
        __m128 h = _mm_mul_ps(_mm_sub_ps(b, rd), inv);
        const __m128 hmax = _mm_mul_ps(_mm_add_ps(b, rd), inv);
        // Already overlapping: keep away all the more.
        const __m128 overlap = _mm_and_ps(_mm_cmplt_ps(h, zero), _mm_cmpgt_ps(hmax, zero));
        h = Select(overlap, _mm_mul_ps(_mm_xor_ps(h, signBit), half), h);
        const __m128 nearer = _mm_and_ps(hit, _mm_and_ps(_mm_cmpge_ps(h, zero), _mm_cmplt_ps(h, tmin)));
        tmin = Select(nearer, h, tmin);
    }
    const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    for (int i = 0; i < segments_; ++i) {
        __m128 h, ok;
        if (pr.touch[i]) {
            // Right up against the wall: hit at once unless heading away from it.
            const __m128 dot = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(pr.normX[i]), ux), _mm_mul_ps(_mm_set1_ps(pr.normZ[i]), uz));
            ok = _mm_cmpnlt_ps(dot, zero);
            h = zero;
        } else {
            // Where the candidate's ray of one second crosses the wall, if it does.
            const __m128 vX = _mm_set1_ps(pr.vX[i]), vZ = _mm_set1_ps(pr.vZ[i]);
            const __m128 d = _mm_sub_ps(_mm_mul_ps(uz, vX), _mm_mul_ps(ux, vZ));
            ok = _mm_cmpnlt_ps(_mm_and_ps(d, signMask), _mm_set1_ps(1e-6f));
            const __m128 inv = _mm_div_ps(one, d);
            const __m128 t = _mm_mul_ps(_mm_set1_ps(pr.vw[i]), inv);
            ok = _mm_andnot_ps(_mm_or_ps(_mm_cmplt_ps(t, zero), _mm_cmpgt_ps(t, one)), ok);
            const __m128 s = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(uz, _mm_set1_ps(pr.wX[i])), _mm_mul_ps(ux, _mm_set1_ps(pr.wZ[i]))), inv);
            ok = _mm_andnot_ps(_mm_or_ps(_mm_cmplt_ps(s, zero), _mm_cmpgt_ps(s, one)), ok);
            h = t;
        }
        // Walls count for half as much as agents.
        h = _mm_mul_ps(h, two);
        tmin = Select(_mm_and_ps(ok, _mm_cmplt_ps(h, tmin)), h, tmin);
    }
    // Off the desired and the current velocity, the share of sides, how soon a hit comes.
    const __m128 invVmax = _mm_set1_ps(pr.invVmax);
    const __m128 dx = _mm_sub_ps(_mm_set1_ps(pr.dvelX), ux), dz = _mm_sub_ps(_mm_set1_ps(pr.dvelZ), uz);
    const __m128 vpen = _mm_mul_ps(_mm_set1_ps(pr.weightDesVel), _mm_mul_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz))), invVmax));
    const __m128 cx2 = _mm_sub_ps(_mm_set1_ps(pr.velOwnX), ux), cz2 = _mm_sub_ps(_mm_set1_ps(pr.velOwnZ), uz);
    const __m128 vcpen = _mm_mul_ps(_mm_set1_ps(pr.weightCurVel), _mm_mul_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(cx2, cx2), _mm_mul_ps(cz2, cz2))), invVmax));
    if (circles_) side = _mm_div_ps(side, _mm_set1_ps(static_cast<float>(circles_)));
    const __m128 spen = _mm_mul_ps(_mm_set1_ps(pr.weightSide), side);
    const __m128 tpen = _mm_mul_ps(_mm_set1_ps(pr.weightToi), _mm_div_ps(one, _mm_add_ps(_mm_set1_ps(0.1f), _mm_mul_ps(tmin, _mm_set1_ps(pr.invHorizTime)))));
    _mm_storeu_ps(out + kTmin, tmin);
    _mm_storeu_ps(out + kVpen, vpen);
    _mm_storeu_ps(out + kVcpen, vcpen);
    _mm_storeu_ps(out + kPenalty, _mm_add_ps(_mm_add_ps(_mm_add_ps(vpen, vcpen), spen), tpen));
}

void AvoidanceSampler::Sample(const float* pos, float radius, float vmax, const float* vel, const float* dvel, float* nvel,
                              const dtObstacleAvoidanceParams& params) {
    Prepared& pr = prep_;
    for (int i = 0; i < circles_; ++i) {
        const Circle& c = circle_[i];
        float dp[3], dv[3];
        dtVsub(dp, c.p, pos);
        dtVnormalize(dp);
        dtVsub(dv, c.dvel, dvel);
        const float orig[3] = {0, 0, 0};
        const bool left = dtTriArea2D(orig, dp, dv) < 0.01f;
        pr.dpX[i] = dp[0];
        pr.dpZ[i] = dp[2];
        pr.npX[i] = left ? -dp[2] : dp[2];
        pr.npZ[i] = left ? dp[0] : -dp[0];
        pr.velX[i] = c.vel[0];
        pr.velZ[i] = c.vel[2];
        float s[3];
        dtVsub(s, c.p, pos);
        const float r = radius + c.radius;
        pr.sX[i] = s[0];
        pr.sZ[i] = s[2];
        pr.c[i] = dtVdot2D(s, s) - r * r;
    }
    for (int i = 0; i < segments_; ++i) {
        const Segment& g = segment_[i];
        float t;
        pr.touch[i] = dtDistancePtSegSqr2D(pos, g.p, g.q, t) < dtSqr(0.01f);
        float v[3], w[3];
        dtVsub(v, g.q, g.p);
        dtVsub(w, pos, g.p);
        pr.normX[i] = -v[2];
        pr.normZ[i] = v[0];
        pr.vX[i] = v[0];
        pr.vZ[i] = v[2];
        pr.wX[i] = w[0];
        pr.wZ[i] = w[2];
        pr.vw[i] = dtVperp2D(v, w);
    }
    pr.velOwnX = vel[0];
    pr.velOwnZ = vel[2];
    pr.dvelX = dvel[0];
    pr.dvelZ = dvel[2];
    pr.horizTime = params.horizTime;
    pr.invHorizTime = 1.0f / params.horizTime;
    pr.invVmax = vmax > 0 ? 1.0f / vmax : FLT_MAX;
    pr.weightDesVel = params.weightDesVel;
    pr.weightCurVel = params.weightCurVel;
    pr.weightSide = params.weightSide;
    pr.weightToi = params.weightToi;

    // The pattern: the centre, then rings of divisions round the desired direction, each ring
    // turned half a division from the one outside it.
    const int nd = std::clamp(static_cast<int>(params.adaptiveDivs), 1, DT_MAX_PATTERN_DIVS);
    const int nr = std::clamp(static_cast<int>(params.adaptiveRings), 1, DT_MAX_PATTERN_RINGS);
    const float da = (1.0f / static_cast<float>(nd)) * kPi * 2;
    if (turnsFor_ != nd) {
        turnsFor_ = nd;
        cosDiv_ = std::cos(da);
        sinDiv_ = std::sin(da);
        cosHalf_ = std::cos(da * 0.5f);
        sinHalf_ = std::sin(da * 0.5f);
    }
    const float ca = cosDiv_, sa = sinDiv_;
    float ddir[6];
    dtVcopy(ddir, dvel);
    {
        float d = std::sqrt(ddir[0] * ddir[0] + ddir[2] * ddir[2]);
        if (d != 0) {
            d = 1.0f / d;
            ddir[0] *= d;
            ddir[2] *= d;
        }
    }
    ddir[3] = ddir[0] * cosHalf_ - ddir[2] * sinHalf_;
    ddir[5] = ddir[0] * sinHalf_ + ddir[2] * cosHalf_;
    ddir[4] = ddir[1];
    float pat[kMaxPattern * 2 + 2] = {};
    int npat = 1;  // the centre, at zero
    for (int j = 0; j < nr; ++j) {
        const float r = static_cast<float>(nr - j) / static_cast<float>(nr);
        pat[npat * 2 + 0] = ddir[(j % 2) * 3] * r;
        pat[npat * 2 + 1] = ddir[(j % 2) * 3 + 2] * r;
        float* last1 = pat + npat * 2;
        float* last2 = last1;
        npat++;
        for (int i = 1; i < nd - 1; i += 2) {
            // The next on the right (clockwise), the next on the left.
            pat[npat * 2 + 0] = last1[0] * ca + last1[1] * sa;
            pat[npat * 2 + 1] = -last1[0] * sa + last1[1] * ca;
            pat[npat * 2 + 2] = last2[0] * ca - last2[1] * sa;
            pat[npat * 2 + 3] = last2[0] * sa + last2[1] * ca;
            last1 = pat + npat * 2;
            last2 = last1 + 2;
            npat += 2;
        }
        if ((nd & 1) == 0) {
            pat[npat * 2 + 2] = last2[0] * ca - last2[1] * sa;
            pat[npat * 2 + 3] = last2[0] * sa + last2[1] * ca;
            npat++;
        }
    }

    // Each pass samples round the best of the one before, on half the radius.
    float cr = vmax * (1.0f - params.velBias);
    float res[3] = {dvel[0] * params.velBias, 0, dvel[2] * params.velBias};
    const float reach2 = dtSqr(vmax + 0.001f);
    const bool firstPlain = params.horizTime > 1e-3f && std::fabs(params.weightToi) < 1e6f;
    // Room for the lanes past the last candidate.
    float cx[kMaxPattern + 3], cz[kMaxPattern + 3];
    float scores[4 * kScores];
    for (int k = 0; k < params.adaptiveDepth; ++k) {
        int n = 0;
        for (int i = 0; i < npat; ++i) {
            const float x = res[0] + pat[i * 2 + 0] * cr, z = res[2] + pat[i * 2 + 1] * cr;
            if (dtSqr(x) + dtSqr(z) > reach2) continue;
            cx[n] = x;
            cz[n] = z;
            ++n;
        }
        for (int i = n; i < n + 3; ++i) cx[i] = cz[i] = 0.0f;
        float minPenalty = FLT_MAX;
        float best[3] = {0, 0, 0};
        for (int b = 0; b < n; b += 4) {
            Score(cx + b, cz + b, scores);
            for (int i = b; i < std::min(n, b + 4); ++i) {
                const int lane = i - b;
                const float penalty = scores[kPenalty + lane];
                if (!(penalty < minPenalty)) continue;
                // Would scoring one by one have stopped early, sure that this candidate cannot
                // beat the best so far? Only asked of one that does, and not of the first where
                // the answer is plain: against no best yet, with sane weights and penalties, the
                // threshold is the division's tiny quotient less a tenth, below zero, and no hit
                // comes sooner than zero (the division would also be on the slow tiny numbers).
                const bool plain = minPenalty == FLT_MAX && firstPlain &&
                                   scores[kVpen + lane] + scores[kVcpen + lane] < 1e30f;
                if (!plain) {
                    const float minPen = minPenalty - scores[kVpen + lane] - scores[kVcpen + lane];
                    const float threshold = (params.weightToi / minPen - 0.1f) * params.horizTime;
                    if (threshold - params.horizTime > -FLT_EPSILON || scores[kTmin + lane] < threshold) continue;
                }
                minPenalty = penalty;
                best[0] = cx[i];
                best[2] = cz[i];
            }
        }
        dtVcopy(res, best);
        cr *= 0.5f;
    }
    dtVcopy(nvel, res);
}

}  // namespace ls
