// The four-stage envelope of lit elements (attack, decay, sustain, release),
// with freezing and the daily wrap of Mac_GetSeconds.
#include "foundation/numeric.h"
#include "objects/physics.h"

void Envelope_Trigger(ENVELOPE* env, const ENVELOPE_PARAMS* params)
{
    float level0 = Mac_ClampF(params->level, 0.0f, 1.0f);
    if (level0 != level0) level0 = 0.0f;
    env->start = params->now - level0 * params->attack;
    env->stage = 1;
    if (env->freezeTime != 0.0f) env->freezeTime = params->now;
}

void Envelope_Release(ENVELOPE* env, const ENVELOPE_PARAMS* params)
{
    env->releaseLevel = params->level;
    env->stage = 3;
    env->start = params->now;
    if (env->freezeTime != 0.0f) env->freezeTime = params->now;
}

float Envelope_Value(ENVELOPE* env, const ENVELOPE_PARAMS* params)
{
    float now = params->now;
    if (params->hold != 0.0f) {
        if (env->freezeTime == 0.0f) env->freezeTime = now;
        return params->level;
    }
    if (env->freezeTime != 0.0f) {
        // The frozen time does not count. Across midnight the shift is a day too
        // small, which the wrap rule below puts right.
        env->start += now - env->freezeTime;
        env->freezeTime = 0.0f;
    }
    if (env->stage == 0) return params->level;
    float t0 = now < env->start ? env->start - ENVELOPE_DAY : env->start;
    if (env->stage == 1) {
        if (now < t0 + params->attack) return (now - t0) / params->attack;
        float sustain = Mac_ClampF(params->sustain, 0.0f, 1.0f);
        if (now < t0 + params->attack + params->decay)
            return 1.0f - (now - (t0 + params->attack)) * (1.0f - sustain) / params->decay;
        return sustain;
    }
    if (env->stage == 3) {
        if (now < t0 + params->release) return (t0 + params->release - now) * env->releaseLevel / params->release;
        env->stage = 0;
        return 0.0f;
    }
    return params->level;
}
