// The game's output in the browser: a short ring of blocks mixed by the program on the page's thread.
// The ring asks for more as it runs low, so that what a tap starts is heard a ring's depth later.
class DindoloOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions || {};
    this.target = o.target || 512;        // frames kept queued: the latency this stage adds
    this.ring = new Float32Array(16384 * 2);
    this.read = 0;
    this.write = 0;
    this.asked = 0;                       // frames asked for and not yet here
    this.underruns = 0;
    this.armed = false;                   // report the first sound after a silence (latency measurement)
    this.port.onmessage = (e) => {
      const m = e.data;
      if (m.samples) {
        const s = m.samples;
        const frames = s.length / 2;
        for (let i = 0; i < s.length; i++) this.ring[(this.write * 2 + i) % this.ring.length] = s[i];
        this.write += frames;
        this.asked = Math.max(0, this.asked - frames);
      } else if (m.arm !== undefined) {
        this.armed = m.arm;
      } else if (m.target) {
        this.target = m.target;
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out[1] || out[0];
    const n = left.length;
    let onset = -1;
    for (let i = 0; i < n; i++) {
      if (this.read < this.write) {
        const at = (this.read * 2) % this.ring.length;
        left[i] = this.ring[at];
        right[i] = this.ring[at + 1];
        this.read++;
        if (this.armed && onset < 0 && (Math.abs(left[i]) > 1e-4 || Math.abs(right[i]) > 1e-4)) onset = i;
      } else {
        left[i] = right[i] = 0;
        if (i === 0) this.underruns++;
      }
    }
    if (onset >= 0) {
      this.armed = false;
      this.port.postMessage({ onset: currentTime + onset / sampleRate });
    }
    const level = this.write - this.read;
    if (level + this.asked < this.target) {
      const need = Math.ceil((this.target - level - this.asked) / 128) * 128;
      this.asked += need;
      this.port.postMessage({ need, level, underruns: this.underruns });
    }
    return true;
  }
}
registerProcessor('dindolo-output', DindoloOutput);
