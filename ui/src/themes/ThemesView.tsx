import type { CSSProperties } from 'react';
import type { ThemeMode } from '../api';
import { ModeToggle } from './ModeToggle';
import { THEME_PRESETS, presetById, type PresetId, type PreviewColours } from './presets';
import './themes.css';

function previewStyle(colours: PreviewColours): CSSProperties {
  return {
    '--theme-preview-bg': colours.bg,
    '--theme-preview-panel': colours.panel,
    '--theme-preview-panel-alt': colours.panelAlt,
    '--theme-preview-accent': colours.accent,
    '--theme-preview-text': colours.text,
    '--theme-preview-muted': colours.muted,
    '--theme-preview-glow': colours.glow,
  } as CSSProperties;
}

function Miniature({ label, colours }: { label: string; colours: PreviewColours }) {
  return (
    <span className="theme-mini" style={previewStyle(colours)} aria-hidden="true">
      <span className="theme-mini-top">
        <span className="theme-mini-dot" />
        <span className="theme-mini-label">{label}</span>
      </span>
      <span className="theme-mini-search" />
      <span className="theme-mini-tabs">
        <span className="theme-mini-pill theme-mini-pill-active" />
        <span className="theme-mini-pill" />
      </span>
      <span className="theme-mini-line" />
      <span className="theme-mini-line theme-mini-line-short" />
    </span>
  );
}

export interface ThemesViewProps {
  mode: ThemeMode;
  presetId: PresetId;
  onToggleMode(): void;
  onPreset(id: PresetId): void;
}

export function ThemesView({ mode, presetId, onToggleMode, onPreset }: ThemesViewProps) {
  return (
    <div className="view-body">
      <header className="view-header">
        <div>
          <h2 className="view-title">Themes</h2>
          <p className="view-tagline">
            Pick a complete app style for KavoSearch. Every preset adapts to both dark and light
            mode.
          </p>
        </div>
        <div className="view-header-side">
          <span className="status-pill">
            {mode === 'dark' ? 'Dark mode active' : 'Light mode active'}
          </span>
          <ModeToggle mode={mode} onToggle={onToggleMode} />
        </div>
      </header>
      <div className="theme-gallery" role="group" aria-label="Theme presets">
        {THEME_PRESETS.map((preset) => {
          const current = preset.id === presetId;
          return (
            <button
              key={preset.id}
              type="button"
              className="theme-card"
              aria-pressed={current}
              aria-label={preset.label}
              aria-describedby={`theme-description-${preset.id}`}
              onClick={() => onPreset(preset.id)}
            >
              <span className="theme-card-previews">
                <Miniature label="Dark" colours={preset.preview.dark} />
                <Miniature label="Light" colours={preset.preview.light} />
              </span>
              <span className="theme-card-text">
                <span className="theme-card-label">{preset.label}</span>
                <span className="theme-card-description" id={`theme-description-${preset.id}`}>
                  {preset.description}
                </span>
              </span>
              <span className="theme-card-tag">{current ? 'Selected' : 'Apply'}</span>
            </button>
          );
        })}
      </div>
      <p className="view-note">
        Current preset: {presetById(presetId).label}. Use the header toggle anytime to switch
        between its dark and light versions.
      </p>
    </div>
  );
}
