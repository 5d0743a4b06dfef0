// The PC speaker on the page, through Web Audio. A browser lets a page make sound only after the
// user has done something on it, so the sound starts at the first key or click (enable(), called
// from that event); until then, and while muted, the module is asked for no samples at all.
//
// The module sends each frame's samples once the frame is due on the host's clock; they are
// played back to back a little ahead of the audio clock (Lead), so the emulated clock leads and
// the sound follows it. After a gap (a pause, a tab in the background, a host that fell behind)
// the sound starts again a little ahead, fading in; a pause fades it out. Should the sound get
// too far ahead (the audio clock running slower than the host's for a long while), a frame's
// samples are left out rather than let the delay grow.
const Lead = 0.05;      // seconds ahead of the audio clock that sound is scheduled
const MostAhead = 0.2;  // seconds: beyond this a frame's samples are dropped
const FadeSeconds = 0.005;

export class PageSound {
  constructor() {
    this.context = null;
    this.gain = null;
    this.muted = false;
    this.held = false;
    this.next = 0;
    this.played = 0;  // samples handed to Web Audio, for the page's tests (body's data-sound-samples)
  }

  // From a user's gesture: the audio may start.
  enable() {
    if (this.context) {
      if (this.context.state === 'suspended')
        this.context.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context)
      return;
    this.context = new Context({latencyHint: 'interactive'});
    this.gain = this.context.createGain();
    this.gain.connect(this.context.destination);
  }

  // The rate the module makes samples at: 0 for none.
  get rate() {
    return this.context && this.context.state === 'running' && !this.muted ? this.context.sampleRate : 0;
  }

  toggleMute() {
    this.muted = !this.muted;
    this.fadeTo(this.muted || this.held ? 0 : 1);
    return this.muted;
  }

  // The run stands (paused, ended, hidden): what is scheduled fades out.
  hold(held) {
    if (held === this.held)
      return;
    this.held = held;
    this.fadeTo(held || this.muted ? 0 : 1);
  }

  fadeTo(level) {
    if (!this.context)
      return;
    const now = this.context.currentTime;
    this.gain.gain.cancelScheduledValues(now);
    this.gain.gain.setValueAtTime(this.gain.gain.value, now);
    this.gain.gain.linearRampToValueAtTime(level, now + FadeSeconds);
  }

  // A frame's samples, 16-bit, at this.rate.
  play(samples) {
    const context = this.context;
    if (!context || samples.length === 0)
      return;
    const now = context.currentTime;
    const fresh = this.next < now + 0.005;
    if (fresh)
      this.next = now + Lead;
    if (this.next > now + MostAhead)
      return;
    const buffer = context.createBuffer(1, samples.length, context.sampleRate);
    const data = buffer.getChannelData(0);
    const fade = fresh ? Math.min(samples.length, Math.round(FadeSeconds * context.sampleRate)) : 0;
    for (let i = 0; i < samples.length; i++)
      data[i] = samples[i] / 32768 * (i < fade ? i / fade : 1);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.gain);
    source.start(this.next);
    this.next += samples.length / context.sampleRate;
    this.played += samples.length;
    document.body.dataset.soundSamples = String(this.played);
  }
}
