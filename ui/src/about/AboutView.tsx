import { useState, type ReactNode } from 'react';
import { invoke } from '../api';
import { CodeIcon, HeartIcon, MessageIcon, PersonIcon } from '../common/icons';
import { errorText } from '../common/errors';
import './about.css';

export const MAKER_NAME = 'Velde Onnika';

const PROFILE_LINKS: { label: string; url: string; icon: ReactNode }[] = [
  { label: 'GitHub', url: 'https://github.com/velde-onnika', icon: <CodeIcon /> },
  { label: 'LinkedIn', url: 'https://www.linkedin.com/in/velde-onnika', icon: <PersonIcon /> },
  { label: 'Telegram', url: 'https://t.me/velde_onnika', icon: <MessageIcon /> },
];

const DONATION = { service: 'Ko-fi', url: 'https://ko-fi.com/veldeonnika' };

/** The version block's text: "Loading..." until the version query answers. */
export function versionText(version: string | null): string {
  return version === null ? 'Loading...' : `v${version}`;
}

export function AboutView({ version }: { version: string | null }) {
  // Shown beside the link that failed.
  const [linkError, setLinkError] = useState<{ url: string; text: string } | null>(null);
  const open = (url: string) => {
    invoke('open_external_url', { url }).then(
      () => setLinkError(null),
      (error: unknown) => setLinkError({ url, text: `Failed to open link: ${errorText(error)}` }),
    );
  };
  const errorLine = (urls: string[]) =>
    linkError && urls.includes(linkError.url) ? (
      <p className="inline-error" role="alert">
        {linkError.text}
      </p>
    ) : null;
  return (
    <div className="view-body">
      <header className="view-header">
        <div>
          <h2 className="view-title">About KavoSearch</h2>
          <p className="view-tagline">Fast local search across your drives with rich filters.</p>
        </div>
        <div className="version-block">
          <span className="version-label">Version</span>
          <span className="version-value">{versionText(version)}</span>
        </div>
      </header>
      <section className="about-card" aria-label="Developer">
        <p className="about-credit">
          <span className="field-label">Built by</span> <strong>{MAKER_NAME}</strong>
        </p>
        <div className="about-links">
          {PROFILE_LINKS.map((link) => (
            <button key={link.url} type="button" className="button" onClick={() => open(link.url)}>
              {link.icon}
              <span>{link.label}</span>
            </button>
          ))}
        </div>
        {errorLine(PROFILE_LINKS.map((link) => link.url))}
      </section>
      <section className="about-card about-support" aria-label="Support the developer">
        <span className="eyebrow">Donate</span>
        <h3 className="about-support-title">Support on {DONATION.service}</h3>
        <p className="view-note">
          If KavoSearch helps your workflow, you can support future updates and desktop tools here.
        </p>
        <button type="button" className="button button-accent" onClick={() => open(DONATION.url)}>
          <HeartIcon />
          <span>Open {DONATION.service}</span>
        </button>
        {errorLine([DONATION.url])}
      </section>
    </div>
  );
}
