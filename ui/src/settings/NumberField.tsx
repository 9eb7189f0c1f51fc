import { useRef, type MouseEvent } from 'react';
import { Glyph } from '../results/Glyph';
import './NumberField.css';

export interface NumberFieldProps {
  value: string;
  onChange(text: string): void;
  min: number;
  max?: number;
  step: number;
  placeholder?: string;
  ariaLabel: string;
}

/** Stepper presses keep the focus in the field. */
const keepFocus = (event: MouseEvent) => event.preventDefault();

/**
 * A number field with up and down steppers beside it. The steppers are out of the tab order;
 * a press focuses the field, steps it as the field itself does and reports the new text.
 */
export function NumberField({
  value,
  onChange,
  min,
  max,
  step,
  placeholder,
  ariaLabel,
}: NumberFieldProps) {
  const input = useRef<HTMLInputElement>(null);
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
}
