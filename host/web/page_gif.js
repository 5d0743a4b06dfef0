// The page's GIF download: the run rendered by the program's GIF module in a worker
// (gif_worker.js), loaded only when a GIF is asked for.

// Starts the GIF of a run: args are the module's arguments, typedKeys the page's list of what was
// typed, onProgress gets the share done (0 to 100) as it grows. Returns {done, cancel}: done
// resolves with the GIF's bytes, or rejects with why there is none; cancel ends the worker, and
// done rejects with a CancelledGif.
export class CancelledGif extends Error {}

export function renderGif(name, args, typedKeys, onProgress) {
  const worker = new Worker('gif_worker.js');
  let settled = false;
  let cancel = () => {};
  const done = new Promise((resolve, reject) => {
    const end = (settle, value) => {
      if (settled)
        return;
      settled = true;
      worker.terminate();
      settle(value);
    };
    cancel = () => end(reject, new CancelledGif('cancelled'));
    worker.onmessage = ({data}) => {
      if (data.progress !== undefined)
        onProgress(data.progress);
      else if (data.gif)
        end(resolve, data.gif);
      else
        end(reject, new Error(data.failed));
    };
    worker.onerror = (event) => {
      event.preventDefault();
      end(reject, new Error(event.message || 'the GIF worker failed'));
    };
  });
  worker.postMessage({name: `${name}_gif`, args, typedKeys});
  return {done, cancel};
}
