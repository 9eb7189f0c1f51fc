import { useRef, type MouseEvent } from 'react';
import { Glyph } from '../common/Glyph';
import { NumberField } from '../common/NumberField';
import type { SearchFields } from './fields';

const TEXT_FIELD = {
  autoComplete: 'off',
  spellCheck: false,
  autoCapitalize: 'off',
  autoCorrect: 'off',
} as const;

/** Buttons beside a field keep the focus where it is. */
const keepFocus = (event: MouseEvent) => event.preventDefault();

function ClearButton({ label, onClear }: { label: string; onClear: () => void }) {
  return (
    <button
      type="button"
      className="field-clear"
      aria-label={label}
      title={label}
      onMouseDown={keepFocus}
      onClick={onClear}
    >
      <Glyph kind="close" />
    </button>
  );
}

interface FieldProps {
  value: string;
  onChange: (value: string) => void;
}

function SizeField({
  label,
  name,
  placeholder,
  value,
  onChange,
}: FieldProps & { label: string; name: string; placeholder: string }) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <label className="filter-field">
      <span className="filter-label">{label}</span>
      <NumberField
        ref={input}
        min={0}
        step={1}
        placeholder={placeholder}
        ariaLabel={name}
        value={value}
        onChange={onChange}
      >
        {value.trim() && (
          <ClearButton
            label={`Clear ${name}`}
            onClear={() => {
              onChange('');
              input.current?.focus();
            }}
          />
        )}
      </NumberField>
    </label>
  );
}

function DateField({
  label,
  pickerLabel,
  value,
  onChange,
}: FieldProps & { label: string; pickerLabel: string }) {
  const input = useRef<HTMLInputElement>(null);
  const openPicker = () => {
    const element = input.current;
    if (!element) return;
    element.focus();
    try {
      element.showPicker();
    } catch {
      element.click();
    }
  };
  return (
    <label className="filter-field">
      <span className="filter-label">{label}</span>
      <span className="field-box">
        <input
          ref={input}
          type="date"
          value={value}
          onChange={(event) => onChange(event.target.value)}
        />
        <button
          type="button"
          className="field-picker"
          aria-label={pickerLabel}
          title={pickerLabel}
          onClick={openPicker}
        >
          <Glyph kind="calendar" />
        </button>
      </span>
    </label>
  );
}

interface FilterGridProps {
  fields: SearchFields;
  onField: <K extends keyof SearchFields>(name: K, value: SearchFields[K]) => void;
}

export function FilterGrid({ fields, onField }: FilterGridProps) {
  const extension = useRef<HTMLInputElement>(null);
  return (
    <div className="filter-grid">
      <label className="filter-field">
        <span className="filter-label">Extension</span>
        <span className="field-box">
          <input
            ref={extension}
            type="text"
            {...TEXT_FIELD}
            placeholder=".mp4 or folder"
            value={fields.extension}
            onChange={(event) => onField('extension', event.target.value)}
          />
          {fields.extension.trim() && (
            <ClearButton
              label="Clear extension filter"
              onClear={() => {
                onField('extension', '');
                extension.current?.focus();
              }}
            />
          )}
        </span>
      </label>
      <SizeField
        label="Min size (MB)"
        name="Minimum size in megabytes"
        placeholder="0"
        value={fields.minSize}
        onChange={(value) => onField('minSize', value)}
      />
      <SizeField
        label="Max size (MB)"
        name="Maximum size in megabytes"
        placeholder="2048"
        value={fields.maxSize}
        onChange={(value) => onField('maxSize', value)}
      />
      <DateField
        label="Created after"
        pickerLabel="Open created after date picker"
        value={fields.createdAfter}
        onChange={(value) => onField('createdAfter', value)}
      />
      <DateField
        label="Created before"
        pickerLabel="Open created before date picker"
        value={fields.createdBefore}
        onChange={(value) => onField('createdBefore', value)}
      />
    </div>
  );
}

export { TEXT_FIELD };
