// Failures as the page words them: its own text, a colon, then what the error says.

/** The text of a thrown value: an Error's message, anything else as a string. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Where an action tells the outcome. */
export interface ActionReport {
  /** Sets the action error, which clears the info line. */
  fail(message: string): void;
  /** Clears the action error. */
  succeed(): void;
  /** Shows an info line. */
  inform(text: string): void;
}

/** Runs `work`, reporting "`failure`: error text" when it throws; true when it succeeded. */
export async function attempt(
  report: ActionReport,
  failure: string,
  work: () => Promise<unknown>,
): Promise<boolean> {
  try {
    await work();
  } catch (error) {
    report.fail(`${failure}: ${errorText(error)}`);
    return false;
  }
  report.succeed();
  return true;
}
