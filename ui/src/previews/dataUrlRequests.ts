export const DATA_URL_REST_MS = 200;

export interface DataUrlTarget {
  key: string;
  path: string;
}

/**
 * Asks for the selected row's data URL once the selection has rested, one request at a time.
 * A file may be up to 20 MiB, so stepping through rows must not start a read per row: a target
 * that changes while a request runs waits for that request to end, and the old reply is dropped.
 */
export class DataUrlRequests {
  private target: DataUrlTarget | null = null;
  private occasion = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private inFlight = false;
  private rested = false;

  constructor(
    private readonly load: (path: string) => Promise<unknown>,
    private readonly deliver: (key: string, dataUrl: string) => void,
    private readonly restMs = DATA_URL_REST_MS,
  ) {}

  /** A new occasion: the target to fetch, or null when none is wanted. */
  want(target: DataUrlTarget | null): void {
    this.occasion += 1;
    this.target = target;
    this.rested = false;
    clearTimeout(this.timer);
    if (!target) return;
    this.timer = setTimeout(() => {
      this.rested = true;
      this.send();
    }, this.restMs);
  }

  dispose(): void {
    this.want(null);
  }

  private send(): void {
    const target = this.target;
    if (!target || !this.rested || this.inFlight) return;
    const occasion = this.occasion;
    this.inFlight = true;
    // Asked once per occasion; a failed or odd reply is not asked again until the next one.
    this.rested = false;
    const settle = (reply: unknown) => {
      this.inFlight = false;
      if (occasion === this.occasion && typeof reply === 'string' && reply.startsWith('data:')) {
        this.deliver(target.key, reply);
      }
      this.send();
    };
    this.load(target.path).then(settle, () => settle(undefined));
  }
}
