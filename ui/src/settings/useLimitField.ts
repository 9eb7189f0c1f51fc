import { useCallback, useEffect, useState } from 'react';
import { DEFAULT_SEARCH_LIMIT } from '../common/limits';
import { applyLimitText, describeLimitField, type LimitField } from './resultsLimit';

export interface LimitFieldEditor extends LimitField {
  text: string;
  error: string | null;
  success: string | null;
  edit(text: string): void;
  apply(): void;
  reset(): void;
}

/**
 * The "Results per search" field over the stored default limit. A new default becomes the
 * active limit of the Search view too; the field text follows every change of the default.
 */
export function useLimitField(
  defaultLimit: number,
  setLimits: (limit: number) => void,
): LimitFieldEditor {
  const [text, setText] = useState(String(defaultLimit));
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);

  useEffect(() => setText(String(defaultLimit)), [defaultLimit]);

  const edit = useCallback((next: string) => {
    setText(next);
    setError(null);
    setSuccess(null);
  }, []);

  const apply = useCallback(() => {
    const outcome = applyLimitText(text);
    if (!outcome.ok) {
      setError(outcome.error);
      setSuccess(null);
      return;
    }
    setLimits(outcome.value);
    setText(String(outcome.value));
    setError(null);
    setSuccess(outcome.message);
  }, [text, setLimits]);

  const reset = useCallback(() => {
    setLimits(DEFAULT_SEARCH_LIMIT);
    setText(String(DEFAULT_SEARCH_LIMIT));
    setError(null);
    setSuccess(`Reset to default: ${DEFAULT_SEARCH_LIMIT} results.`);
  }, [setLimits]);

  return { ...describeLimitField(text, defaultLimit), text, error, success, edit, apply, reset };
}
