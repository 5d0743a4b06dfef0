// The page's GIF download: the run rendered by the program's GIF module in a worker
// (gif_worker.js), loaded only when a GIF is asked for.

// Resolves with the GIF's bytes; onProgress gets the share done (0 to 100) as it grows.
export function renderGif(name, args, onProgress) {
  return new Promise((resolve, reject) => {
    const worker = new Worker('gif_worker.js');
    const end = (settle, value) => {
      worker.terminate();
      settle(value);
    };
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
    worker.postMessage({name: `${name}_gif`, args});
  });
}
