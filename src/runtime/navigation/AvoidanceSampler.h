#pragma once
#include <DetourObstacleAvoidance.h>

namespace ls {

// Picks a steering agent's velocity among candidates round the one it wants, scored against the
// agents and walls near it: the adaptive sampling of Detour's obstacle avoidance, to the bit (the
// crowd walks exactly as it did with dtObstacleAvoidanceQuery), but four candidates at a time.
// Each lane of a sum runs the same operations in the same order as scoring one candidate alone;
// the one-by-one scoring's early stop (a candidate that can no longer beat the best so far) is
// decided afterwards, in the candidates' order, from what each lane found. So only a candidate's
// cost changes, never its score or which one wins.
class AvoidanceSampler {
public:
    static constexpr int kMaxCircles = 8;
    static constexpr int kMaxSegments = 8;
    static constexpr int kQualities = 4;

    // The crowd's settings for an avoidance quality (0 to 3, NavMeshAgent's obstacleAvoidanceType
    // less one).
    static dtObstacleAvoidanceParams Settings(int quality);

    void Reset() { circles_ = segments_ = 0; }
    // An agent to keep clear of (position, radius, velocity, desired velocity); past
    // kMaxCircles, ignored.
    void AddCircle(const float* pos, float radius, const float* vel, const float* dvel);
    // A wall from p to q; past kMaxSegments, ignored.
    void AddSegment(const float* p, const float* q);

    // The velocity for an agent at pos of the given radius and top speed, moving at vel and
    // wanting dvel (3 floats each), into nvel.
    void Sample(const float* pos, float radius, float vmax, const float* vel, const float* dvel, float* nvel,
                const dtObstacleAvoidanceParams& params);

private:
    // Four candidates' scores (velocities cx, cz) into out: the soonest hit, the penalties for
    // straying from the desired and the current velocity, and the whole penalty, four of each.
    static constexpr int kTmin = 0, kVpen = 4, kVcpen = 8, kPenalty = 12, kScores = 4;
    void Score(const float* cx, const float* cz, float* out) const;

    struct Circle {
        float p[3], vel[3], dvel[3];
        float radius;
    };
    struct Segment {
        float p[3], q[3];
    };
    Circle circle_[kMaxCircles];
    Segment segment_[kMaxSegments];
    int circles_ = 0, segments_ = 0;

    // What a pass reads per obstacle, laid out for the lanes (filled by Sample).
    struct Prepared {
        float velX[kMaxCircles], velZ[kMaxCircles];
        float dpX[kMaxCircles], dpZ[kMaxCircles], npX[kMaxCircles], npZ[kMaxCircles];
        float sX[kMaxCircles], sZ[kMaxCircles], c[kMaxCircles];
        bool touch[kMaxSegments];
        float normX[kMaxSegments], normZ[kMaxSegments];  // the wall's side, for touching ones
        float vX[kMaxSegments], vZ[kMaxSegments], wX[kMaxSegments], wZ[kMaxSegments], vw[kMaxSegments];
        float velOwnX, velOwnZ, dvelX, dvelZ, horizTime, invHorizTime, invVmax;
        float weightDesVel, weightCurVel, weightSide, weightToi;
    } prep_;

    // The pattern's turns for the last count of divisions asked for.
    int turnsFor_ = -1;
    float cosDiv_ = 0.0f, sinDiv_ = 0.0f, cosHalf_ = 0.0f, sinHalf_ = 0.0f;
};

}  // namespace ls
