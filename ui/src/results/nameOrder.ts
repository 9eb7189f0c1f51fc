// Names ranked in collation order, with the order of the names met before kept between lists.

/**
 * Dense ranks of names under `compare`, names that compare equal sharing one. The collator is
 * slow next to every other key of a row, and the answers to neighbouring queries share most of
 * their names: the names met before are kept in order (up to `keep` of them), so that a list
 * collates only the names new to it.
 */
export class NameOrder {
  /** Distinct names in order. */
  private sorted: string[] = [];
  /** Whether each name of `sorted` compares equal to the one before it. */
  private equalBefore: boolean[] = [];
  private places = new Map<string, number>();

  constructor(
    private readonly compare: (a: string, b: string) => number,
    private readonly keep: number,
  ) {}

  /** Each name's rank among `names`. */
  ranks(names: readonly string[]): Uint32Array {
    const wanted = new Set(names);
    const fresh = [...wanted].filter((name) => !this.places.has(name)).sort(this.compare);
    if (fresh.length > 0) this.insert(fresh);
    if (this.sorted.length > this.keep) this.forgetAllBut(wanted);
    // Ranks over the wanted names only: a run of equal names counts once.
    const rankOf = new Map<string, number>();
    let rank = -1;
    let group = -1;
    let lastGroup = -1;
    this.sorted.forEach((name, at) => {
      if (!this.equalBefore[at]) group += 1;
      if (!wanted.has(name)) return;
      if (group !== lastGroup) rank += 1;
      lastGroup = group;
      rankOf.set(name, rank);
    });
    return Uint32Array.from(names, (name) => rankOf.get(name)!);
  }

  /** Merges sorted names that are not yet known. */
  private insert(fresh: readonly string[]): void {
    const { sorted, compare } = this;
    const merged: string[] = [];
    // An old name keeps its flag while its old neighbour stays before it; a name next to a new
    // one is compared again.
    const flags: (boolean | undefined)[] = [];
    let from = 0;
    let lastWasOld = false;
    const takeOld = (until: number) => {
      for (; from < until; from += 1) {
        merged.push(sorted[from]);
        flags.push(lastWasOld ? this.equalBefore[from] : undefined);
        lastWasOld = true;
      }
    };
    for (const name of fresh) {
      let low = from;
      let high = sorted.length;
      while (low < high) {
        const middle = (low + high) >>> 1;
        if (compare(sorted[middle], name) < 0) low = middle + 1;
        else high = middle;
      }
      takeOld(low);
      merged.push(name);
      flags.push(undefined);
      lastWasOld = false;
    }
    takeOld(sorted.length);
    this.setOrder(merged, flags);
  }

  private forgetAllBut(wanted: ReadonlySet<string>): void {
    const merged: string[] = [];
    const flags: (boolean | undefined)[] = [];
    for (const name of this.sorted) {
      if (!wanted.has(name)) continue;
      merged.push(name);
      flags.push(undefined);
    }
    this.setOrder(merged, flags);
  }

  private setOrder(order: string[], flags: (boolean | undefined)[]): void {
    this.sorted = order;
    this.equalBefore = order.map(
      (name, at) => at > 0 && (flags[at] ?? this.compare(order[at - 1], name) === 0),
    );
    this.places = new Map(order.map((name, at) => [name, at]));
  }
}
