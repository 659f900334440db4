#include "platform/audio/Synth.h"

namespace pb::synth {


/// FM bell: a sine carrier whose brightness fades with the note.
void bell(Track& t, float start, float freq, float duration, float amp, float pan,
          float tau) {
  Envelope env(duration, 0.002f, tau, 0.05f);
  Envelope brightness(duration, 0.001f, tau * 0.4f, 0.05f);
  Phase carrier, modulator;
  const SineTable& s = sine();
  t.add(start, env.length(), pan, [&] {
    const float m = s(modulator.next(freq * 3.5f)) * 0.35f * brightness.next();
    return s(wrap(carrier.next(freq) + m)) * env.next() * amp;
  });
}

/// Soft pad: two slightly detuned triangles through a low-pass; slow attack and release.
void pad(Track& t, float start, float freq, float duration, float amp, float pan) {
  Envelope env(duration, 0.25f, 0.0f, 0.5f);
  Phase a, b;
  LowPass lp;
  const float k = LowPass::coefficient(freq * 3.0f);
  t.add(start, env.length(), pan, [&] {
    const float x = triangle(a.next(freq * 1.0015f)) + triangle(b.next(freq * 0.9985f));
    return lp.next_fixed(x, k) * env.next() * amp;
  });
}

/// Plucked note: a triangle with a touch of its octave, quick decay.
void pluck(Track& t, float start, float freq, float duration, float amp, float pan,
           float tau) {
  Envelope env(duration, 0.003f, tau, 0.03f);
  Phase a, b;
  const SineTable& s = sine();
  t.add(start, env.length(), pan, [&] {
    return (triangle(a.next(freq)) + 0.3f * s(b.next(freq * 2.0f))) * env.next() * amp;
  });
}

/// Bass: sine with its second harmonic, low-passed triangle for body.
void bass(Track& t, float start, float freq, float duration, float amp) {
  Envelope env(duration, 0.005f, 0.4f, 0.05f);
  Phase a, b, c;
  LowPass lp;
  const float k = LowPass::coefficient(600.0f);
  const SineTable& s = sine();
  t.add(start, env.length(), 0.0f, [&] {
    const float x = s(a.next(freq)) + 0.35f * s(b.next(freq * 2.0f)) +
                    0.5f * lp.next_fixed(triangle(c.next(freq)), k);
    return x * env.next() * amp;
  });
}

void kick(Track& t, float start, float amp) {
  Envelope env(0.3f, 0.001f, 0.09f, 0.03f);
  Phase p;
  float freq = 150.0f;
  const float fall = std::exp(-1.0f / (0.03f * kRate));
  const SineTable& s = sine();
  t.add(start, env.length(), 0.0f, [&] {
    freq = 45.0f + (freq - 45.0f) * fall;
    return s(p.next(freq)) * env.next() * amp;
  });
}

void snare(Track& t, float start, float amp, float pan) {
  Envelope env(0.2f, 0.001f, 0.05f, 0.03f);
  Envelope body(0.2f, 0.001f, 0.03f, 0.03f);
  Noise n;
  LowPass lp;
  Phase p;
  const float k = LowPass::coefficient(5000.0f);
  const SineTable& s = sine();
  t.add(start, env.length(), pan, [&] {
    const float rattle = lp.next_fixed(n.next(), k) * 0.8f * env.next();
    return (rattle + s(p.next(185.0f)) * 0.5f * body.next()) * amp;
  });
}

/// Closed hat: noise minus its low-passed self leaves the hiss.
void hat(Track& t, float start, float amp, float pan, float tau) {
  Envelope env(tau * 4.0f, 0.0005f, tau, 0.01f);
  Noise n;
  LowPass lp;
  const float k = LowPass::coefficient(6000.0f);
  t.add(start, env.length(), pan, [&] {
    const float x = n.next();
    return (x - lp.next_fixed(x, k)) * env.next() * amp;
  });
}

/// Brassy note: a sawtooth-like sum of harmonics through a low-pass that opens as it swells.
void horn(Track& t, float start, float freq, float duration, float amp, float pan) {
  Envelope env(duration, 0.04f, 0.0f, 0.15f);
  Phase a, b, c;
  LowPass lp;
  const SineTable& s = sine();
  float open = 400.0f;
  const float rise = std::exp(-1.0f / (0.08f * kRate));
  t.add(start, env.length(), pan, [&] {
    open = 2400.0f + (open - 2400.0f) * rise;
    const float x = s(a.next(freq)) + 0.5f * s(b.next(freq * 2.0f)) + 0.3f * s(c.next(freq * 3.0f));
    return lp.next(x, open) * env.next() * amp;
  });
}

}  // namespace pb::synth
