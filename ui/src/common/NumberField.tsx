import { forwardRef, useImperativeHandle, useRef, type MouseEvent, type ReactNode } from 'react';
import { Glyph } from './Glyph';

export interface NumberFieldProps {
  value: string;
  onChange(text: string): void;
  min: number;
  max?: number;
  step: number;
  placeholder?: string;
  ariaLabel: string;
  /** Shown right after the input, before the steppers (a clear button). */
  children?: ReactNode;
}

/** Stepper presses keep the focus in the field. */
const keepFocus = (event: MouseEvent) => event.preventDefault();

/**
 * A number field with up and down steppers beside it. The steppers are out of the tab order;
 * a press focuses the field, steps it as the field itself does and reports the new text. The
 * ref is the input's.
 */
export const NumberField = forwardRef<HTMLInputElement, NumberFieldProps>(function NumberField(
  { value, onChange, min, max, step, placeholder, ariaLabel, children },
  ref,
) {
  const input = useRef<HTMLInputElement>(null);
  useImperativeHandle(ref, () => input.current as HTMLInputElement);
  const stepBy = (up: boolean) => {
    const element = input.current;
    if (!element) return;
    element.focus();
    if (up) element.stepUp();
    else element.stepDown();
    onChange(element.value);
  };
  return (
    <span className="number-field">
      <input
        ref={input}
        type="number"
        min={min}
        max={max}
        step={step}
        inputMode="numeric"
        placeholder={placeholder}
        aria-label={ariaLabel}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
      {children}
      <span className="number-field-steppers">
        <button
          type="button"
          tabIndex={-1}
          aria-label={`Increase ${ariaLabel}`}
          onMouseDown={keepFocus}
          onClick={() => stepBy(true)}
        >
          <Glyph kind="up" />
        </button>
        <button
          type="button"
          tabIndex={-1}
          aria-label={`Decrease ${ariaLabel}`}
          onMouseDown={keepFocus}
          onClick={() => stepBy(false)}
        >
          <Glyph kind="down" />
        </button>
      </span>
    </span>
  );
});
